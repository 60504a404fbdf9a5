#pragma once
// The script calls the plug-in runs in the page. Each is one call of a global
// function the page defines, formatted with "." as the decimal separator whatever
// locale the host runs in, and cut at the longest script the plug-in sends (a cut
// call is a broken call; the payloads of this plug-in stay far below the limit).
//
//   SPVFD(paramIdx, normalized)                   a parameter's value
//   SCVFD(ctrlTag, value)                         a control's value
//   SCMFD(ctrlTag, msgTag, dataSize, 'base64')    a message for one control
//   SAMFD(msgTag, base64Length + 1, 'base64')     a tagged block of bytes; 0 and ''
//                                                 when there are none
//   SMMFD(status, data1, data2)                   a MIDI message
//
// Numbers: whole numbers in decimal, values with exactly six decimals.

#include <cstdint>
#include <span>
#include <string>

#include "framework/midi_message.h"

namespace cranzel {

inline constexpr int kMaxScriptLength = 8192;

// [any thread] Each returns the script text, at most `maxLength` characters.
std::string ParameterValueScript(int paramIdx, double normalized, int maxLength = kMaxScriptLength);
std::string ControlValueScript(int ctrlTag, double value, int maxLength = kMaxScriptLength);
std::string ControlMessageScript(int ctrlTag, int msgTag, std::span<const uint8_t> data,
                                 int maxLength = kMaxScriptLength);
std::string DataMessageScript(int msgTag, std::span<const uint8_t> data, int maxLength = kMaxScriptLength);
std::string MidiMessageScript(const MidiMessage& message, int maxLength = kMaxScriptLength);

// [any thread] The bytes a caller hands over as (size, pointer): none when the
// pointer is null or the size is not positive.
std::span<const uint8_t> PayloadBytes(int dataSize, const void* data) noexcept;

}  // namespace cranzel
