/*
 * Translates between short MIDI messages and VST 3 data in both directions. On the way in, a
 * controller parameter's value or a host event is scaled to 7-bit or 14-bit data and packed by
 * Message, with the channel in the low bits of the status. On the way out, MidiMessageToEvent
 * splits the status again and fills a note event or a legacy controller event. System-exclusive
 * data has its own function because its length varies.
 */
#include "vst3/midi_event_encoding.h"

#include <algorithm>

#include "pluginterfaces/vst/ivstmidicontrollers.h"

namespace cranzel {
namespace Vst = Steinberg::Vst;

namespace {
// The low four bits of these values are zero, so a channel from 0 to 15 can be OR-ed in: 0x90 with
// channel 3 gives 0x93.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kPolyPressure = 0xA0;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;
constexpr uint8_t kPitchBend = 0xE0;

MidiMessage Message(int32_t offset, int status, int data1, int data2) noexcept {
    return MidiMessage{offset, static_cast<uint8_t>(status), static_cast<uint8_t>(data1), static_cast<uint8_t>(data2)};
}

// An event of `type` at `offset`, every other field zero.
Vst::Event EventAt(int32_t offset, Vst::Event::EventTypes type) noexcept {
    Vst::Event event{};
    event.sampleOffset = offset;
    event.type = type;
    return event;
}

// A note-on or note-off: channel and pitch as they are, velocity 0 to 127 as 0 to 1.
template <typename Note>
void SetNote(Note& note, int channel, const MidiMessage& message) noexcept {
    note.channel = static_cast<Steinberg::int16>(channel);
    note.pitch = message.data1;
    note.velocity = static_cast<float>(message.data2) * (1.0f / 127.0f);
}

Vst::Event LegacyCC(int32_t offset, int controlNumber, int channel, int value, int value2) noexcept {
    Vst::Event event = EventAt(offset, Vst::Event::kLegacyMIDICCOutEvent);
    // Unsigned, because the SDK gives numbers above 127 to messages that are not control changes,
    // such as 128 for aftertouch and 129 for pitch bend. The signed values below still hold the
    // data range 0 to 127.
    event.midiCCOut.controlNumber = static_cast<Steinberg::uint8>(controlNumber);
    event.midiCCOut.channel = static_cast<Steinberg::int8>(channel);
    event.midiCCOut.value = static_cast<Steinberg::int8>(value);
    event.midiCCOut.value2 = static_cast<Steinberg::int8>(value2);
    return event;
}
}  // namespace

MidiMessage MidiControllerParamToMessage(Vst::ParamID id, Vst::ParamValue value, int32_t sampleOffset) noexcept {
    // Undoes the ID layout of param_ids.h: ID 0x10003 gives k = 1, so channel 0 and controller 1;
    // k = 129 is still channel 0, with the pitch-bend controller.
    const auto k = static_cast<int>(id - kMidiControllerParamBase);
    const int channel = k / kMidiControllersPerChannel;
    const int controller = k % kMidiControllersPerChannel;
    if (controller == kChannelAftertouchController)
        return Message(sampleOffset, kChannelPressure | channel, static_cast<int>(value * 127), 0);
    if (controller == kPitchBendController) {
        // Maps 0 to 1 onto 14 bits around the centre 8192: 0 gives 0, 0.5 gives 8192, and 1 gives
        // 16384, one too many for 14 bits, so it is clamped to 16383.
        const int bend = std::clamp(8192 - static_cast<int>((value * 2 - 1) * -8192), 0, 16383);
        // The low seven bits go first: the centre 8192 is sent as 0 and 64.
        return Message(sampleOffset, kPitchBend | channel, bend & 0x7F, bend >> 7);
    }
    return Message(sampleOffset, kControlChange | channel, controller, static_cast<int>(value * 127));
}

std::optional<MidiMessage> EventToMidiMessage(const Vst::Event& event) noexcept {
    switch (event.type) {
        case Vst::Event::kNoteOnEvent:
            // The cast cuts off the fraction: velocity 0.5 becomes 63.5 and is sent as 63.
            return Message(event.sampleOffset, kNoteOn | event.noteOn.channel, event.noteOn.pitch,
                           static_cast<int>(event.noteOn.velocity * 127.0f));
        case Vst::Event::kNoteOffEvent:
            return Message(event.sampleOffset, kNoteOff | event.noteOff.channel, event.noteOff.pitch, 0);
        case Vst::Event::kPolyPressureEvent:
            return Message(event.sampleOffset, kPolyPressure | event.polyPressure.channel, event.polyPressure.pitch,
                           static_cast<int>(event.polyPressure.pressure * 127));
        default: return std::nullopt;
    }
}

std::optional<Vst::Event> MidiMessageToEvent(const MidiMessage& message) noexcept {
    const int kind = message.status & 0xF0;
    const int channel = message.status & 0x0F;
    const int32_t offset = message.offset;
    switch (kind) {
        case kNoteOn: {
            Vst::Event event = EventAt(offset, Vst::Event::kNoteOnEvent);
            SetNote(event.noteOn, channel, message);
            return event;
        }
        case kNoteOff: {
            Vst::Event event = EventAt(offset, Vst::Event::kNoteOffEvent);
            SetNote(event.noteOff, channel, message);
            return event;
        }
        // Leaves as a legacy controller event, not as the kPolyPressureEvent that
        // EventToMidiMessage reads; value carries the pitch and value2 the pressure.
        case kPolyPressure: return LegacyCC(offset, Vst::kCtrlPolyPressure, channel, message.data1, message.data2);
        case kControlChange: return LegacyCC(offset, message.data1, channel, message.data2, 0);
        case kProgramChange: return LegacyCC(offset, Vst::kCtrlProgramChange, channel, message.data1, 0);
        case kChannelPressure: return LegacyCC(offset, Vst::kAfterTouch, channel, message.data1, message.data2);
        // The low seven bits go into value and the high seven into value2, matching the byte order
        // MidiControllerParamToMessage writes.
        case kPitchBend: return LegacyCC(offset, Vst::kPitchBend, channel, message.data1, message.data2);
        default:  // system messages have no event
            return std::nullopt;
    }
}

Vst::Event SysExToEvent(int32_t sampleOffset, int32_t size, const uint8_t* bytes) noexcept {
    Vst::Event event = EventAt(sampleOffset, Vst::Event::kDataEvent);
    event.data.type = Vst::DataEvent::kMidiSysEx;
    event.data.size = static_cast<Steinberg::uint32>(size);
    event.data.bytes = bytes;
    return event;
}

}  // namespace cranzel
