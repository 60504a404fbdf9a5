#pragma once
// The messages the page posts, read from their JSON text into typed records.
//
// The page calls IPlugSendMsg with an object whose member "msg" names the message:
//
//   "SPVFUI"  paramIdx, value          a control moved: the parameter's new value
//   "BPCFUI"  paramIdx                 a gesture on a control starts
//   "EPCFUI"  paramIdx                 the gesture ends
//   "SAMFUI"  msgTag, ctrlTag[, data]  a tagged request (data: Base64), e.g. the scope
//   "SMMFUI"  statusByte, dataByte1, dataByte2   a MIDI message
//   "SKPFUI"  keyCode, utf8, S, C, A, isUp       a key pressed or released
//
// Member types: "value" is a JSON number; the whole-number members take numbers or
// booleans (a fraction is cut toward zero, true is 1 and false 0; the MIDI bytes keep
// their low 8 bits); "S", "C", "A" and "isUp" are booleans; "utf8" is a string; "data"
// is decoded only when it is a string, otherwise the message carries no bytes.
//
// Everything else is outside the protocol and reads as nothing: text longer than
// kMaxPageMessageBytes or nested deeper than kMaxJsonDepth (webview/json_limits.h),
// text that is not a JSON object, no "msg" or an unknown one, a missing or mistyped member, a parameter
// index outside the parameter list, a non-finite value, a whole number that does not
// fit its field, data whose decoded size would be negative. None of that throws;
// only running out of memory does (std::bad_alloc), which the caller keeps from the host.

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "framework/editor_delegate.h"
#include "framework/midi_message.h"

namespace cranzel {

struct ParamValueFromPage {
    int paramIdx = 0;
    double normalized = 0.0;
};

struct BeginParamChangeFromPage {
    int paramIdx = 0;
};

struct EndParamChangeFromPage {
    int paramIdx = 0;
};

struct DataFromPage {
    int msgTag = 0;
    int ctrlTag = 0;
    std::vector<uint8_t> data;  // empty: no data
};

struct MidiFromPage {
    MidiMessage message;  // sample offset 0
};

struct KeyFromPage {
    KeyPress key;
    bool isUp = false;
};

using PageMessage = std::variant<ParamValueFromPage, BeginParamChangeFromPage, EndParamChangeFromPage, DataFromPage,
                                 MidiFromPage, KeyFromPage>;

// [any thread] The message in `json`, for a plug-in with `paramCount` parameters, or
// nothing when the text is outside the protocol.
std::optional<PageMessage> ReadPageMessage(std::string_view json, int paramCount);

}  // namespace cranzel
