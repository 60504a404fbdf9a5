#pragma once
// How MIDI crosses the VST 3 boundary: MIDI-controller parameter changes and the
// host's note events become the framework's MidiMessage records, and the messages
// the processor sends become VST 3 output events. Pure conversions, no state.

#include <optional>

#include "framework/midi_message.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/vsttypes.h"
#include "vst3/param_ids.h"

namespace cranzel {

// [audio] The message for a controller parameter's new normalized value (`id` is at
// least kMidiControllerParamBase).
MidiMessage MidiControllerParamToMessage(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value,
                                         int32_t sampleOffset) noexcept;

// [audio] A note-on, note-off or poly-pressure event as a message; nothing for other types.
std::optional<MidiMessage> EventToMidiMessage(const Steinberg::Vst::Event& event) noexcept;

// [audio] The output event for a message, on bus 0, built from a cleared record;
// nothing for system messages (status 0xF0 and above).
std::optional<Steinberg::Vst::Event> MidiMessageToEvent(const MidiMessage& message) noexcept;

// [audio] A system-exclusive output event over `size` bytes that the caller keeps
// alive until the host has read the event list.
Steinberg::Vst::Event SysExToEvent(int32_t sampleOffset, int32_t size, const uint8_t* bytes) noexcept;

}  // namespace cranzel
