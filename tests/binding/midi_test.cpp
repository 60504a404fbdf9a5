// MIDI across the VST 3 boundary: the controller parameters and their mapping, the
// encodings both ways, the paths through process and the output queue.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "field_list.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "session.h"
#include "test_plug.h"
#include "vst3/midi_controller_names.h"
#include "vst3/midi_event_encoding.h"
#include "vst3/midi_output_queue.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

// Makes a plug with one parameter that accepts MIDI and, unless told otherwise, sends it. A
// non-empty group adds one unit for that parameter. The lambda captures only the pointer, so the
// group text must still exist when the parameters are set up. The plug comes back without
// initialize having been called here, which is left to the test or to StartProcessing.
Steinberg::IPtr<TestPlug> MidiPlug(bool sends = true, const char* group = "") {
    TestPlugSpec spec;
    spec.acceptsMidi = true;
    spec.emitsMidi = sends;
    spec.paramCount = 1;
    spec.initParams = [group](IEditorDelegate& plug) {
        plug.GetParam(0)->InitFloat("Gain", 50.0, 0.0, 100.0, 0.1, "%", group);
    };
    return TestPlug::Make(spec);
}

// Every field of MidiMessage, complete by construction (field_list.h).
constexpr auto kMidiFields = std::make_tuple(CRANZEL_FIELD(MidiMessage, offset), CRANZEL_FIELD(MidiMessage, status),
                                             CRANZEL_FIELD(MidiMessage, data1), CRANZEL_FIELD(MidiMessage, data2));
// A field added to MidiMessage but not to the tuple stops the build here. Without this check
// SameMessage would ignore the new field and the tests would still pass.
static_assert(FieldsCover<MidiMessage>(kMidiFields), "kMidiFields must list every field of MidiMessage, in order");

// std::apply unpacks the field list and the fold joins the comparisons with &&, so the messages
// are equal only if every listed field is. It stops at the first difference.
bool SameMessage(const MidiMessage& a, const MidiMessage& b) {
    return std::apply([&](const auto&... field) { return ((field.Of(a) == field.Of(b)) && ...); }, kMidiFields);
}

// Tests pass the bytes as plain int values such as 0x93. The casts are needed because braces do
// not allow a narrowing conversion from int to uint8_t.
MATCHER_P4(IsMessage, offset, status, data1, data2, "") {
    return SameMessage(arg, MidiMessage{offset, static_cast<uint8_t>(status), static_cast<uint8_t>(data1),
                                        static_cast<uint8_t>(data2)});
}

TEST(MidiControllerParameters, OneChannelOfControllersAfterThePluginsOwn) {
    auto plug = MidiPlug();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // One bypass, one parameter of the plug and 130 controllers: numbers 0 to 127, then 128 for
    // channel aftertouch and 129 for pitch bend.
    ASSERT_EQ(plug->getParameterCount(), 1 + 1 + 130);
    struct Expected {
        Vst::ParamID id;
        const char* title;
        double defaultNormalized;
    };
    // An id is 65538 plus the controller number, so 65545 is controller 7 and 65667 is 129. Titles
    // are compared exactly, including the trailing space in one of them. Pitch bend alone defaults
    // to 0.5, its centre position.
    const Expected expected[] = {
        {65538, "BankSel.MSB", 0.0}, {65539, "Modulation", 0.0}, {65541, "Contr. 3", 0.0},
        {65545, "MainVolume", 0.0},  {65604, "Sostenuto ", 0.0}, {65617, "SoundCont 10", 0.0},
        {65659, "Reset Ctrl", 0.0},  {65665, "PolyModeOn", 0.0}, {65666, "Channel Aftertouch", 0.0},
        {65667, "Pitch Bend", 0.5},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.title);
        Vst::ParameterInfo info{};
        // Bypass and the plug's own parameter take indices 0 and 1, so controller n sits at index
        // n + 2. For id 65545 that is 65545 - 65538 + 2 = 9.
        ASSERT_EQ(plug->getParameterInfo(static_cast<Steinberg::int32>(e.id - 65538 + 2), info), kResultOk);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ(Narrow(info.title), e.title);
        EXPECT_EQ(Narrow(info.units), "");
        EXPECT_EQ(info.stepCount, 0);
        // With no flags set, the parameters are not announced to the host as automatable.
        EXPECT_EQ(info.flags, 0);
        EXPECT_EQ(info.defaultNormalizedValue, e.defaultNormalized);
        EXPECT_EQ(info.unitId, 3);  // "CH1": root 0, "MIDI CCs" 2 (one more than the units before it)
    }
    Vst::String128 text{};
    ASSERT_EQ(plug->getParamStringByValue(65539, 0.5, text), kResultOk);
    EXPECT_EQ(Narrow(text), "0.5000");
    EXPECT_EQ(MidiControllerName(128), "");
}

TEST(MidiControllerParameters, TheirUnitsComeAfterTheGroupUnits) {
    for (const char* group : {"", "Amp"}) {
        SCOPED_TRACE(group);
        auto plug = MidiPlug(true, group);
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        const bool grouped = group[0] != '\0';
        const Vst::UnitID ccUnit = grouped ? 3 : 2;  // one more than the units before it
        // Without a group there are the root, the controller unit and the channel unit, which
        // makes 3. The group adds one more, and it also moves the controller unit's id from 2 to
        // 3.
        ASSERT_EQ(plug->getUnitCount(), grouped ? 4 : 3);
        Vst::UnitInfo cc{};
        Vst::UnitInfo channel{};
        // The two MIDI units are the last ones in both runs, so counting back from the end finds
        // them with or without a group unit.
        ASSERT_EQ(plug->getUnitInfo(plug->getUnitCount() - 2, cc), kResultOk);
        ASSERT_EQ(plug->getUnitInfo(plug->getUnitCount() - 1, channel), kResultOk);
        EXPECT_EQ(Narrow(cc.name), "MIDI CCs");
        EXPECT_EQ(cc.id, ccUnit);
        EXPECT_EQ(cc.parentUnitId, Vst::kRootUnitId);
        EXPECT_EQ(Narrow(channel.name), "CH1");
        EXPECT_EQ(channel.id, ccUnit + 1);
        EXPECT_EQ(channel.parentUnitId, ccUnit);
    }
}

TEST(MidiMapping, ControllersOfTheFirstChannelOnTheFirstBus) {
    auto plug = MidiPlug();
    Vst::ParamID id = 0;
    // The arguments are bus, channel, controller number and the id to fill in. Controller 7 gives
    // 65538 + 7 = 65545, the same id the parameter list shows. Another channel or another bus is
    // refused, since only one channel has parameters.
    ASSERT_EQ(plug->getMidiControllerAssignment(0, 0, 7, id), kResultOk);
    EXPECT_EQ(id, 65545u);
    ASSERT_EQ(plug->getMidiControllerAssignment(0, 0, Vst::kPitchBend, id), kResultOk);
    EXPECT_EQ(id, 65667u);
    EXPECT_EQ(plug->getMidiControllerAssignment(0, 1, 7, id), kResultFalse);
    EXPECT_EQ(plug->getMidiControllerAssignment(1, 0, 7, id), kResultFalse);
}

TEST(MidiEncoding, ControllerParameterChangesAsMessages) {
    struct Case {
        int controller;
        double value;
        int status, data1, data2;
    };
    // Controller values are scaled by 127 and cut off, not rounded: 0.5 gives 63.5 and so 63.
    // Pitch bend scales by 16384 and splits the result into seven low bits, then seven high bits:
    // 8192 is 64 * 128 + 0, hence the bytes 0 and 64. Aftertouch has a single data byte, so its
    // value sits in data1.
    const Case cases[] = {
        {7, 1.0, 0xB0, 7, 127},     {1, 0.5, 0xB0, 1, 63},
        {64, 0.0, 0xB0, 64, 0},     {128, 1.0, 0xD0, 127, 0},  // channel aftertouch
        {129, 0.5, 0xE0, 0, 64},                               // pitch bend centre: 8192
        {129, 1.0, 0xE0, 127, 127},                            // 16384 clamped to 16383
        {129, 0.0, 0xE0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.controller) + " at " + std::to_string(c.value));
        // The 9 is the sample offset and has to arrive in the message unchanged.
        const MidiMessage message = MidiControllerParamToMessage(
            kMidiControllerParamBase + static_cast<Vst::ParamID>(c.controller), c.value, 9);
        EXPECT_THAT(message, IsMessage(9, c.status, c.data1, c.data2));
    }
}

// The note structures share storage inside the event, so only the one that matches the type is
// filled in. Any other type gets just its type and offset, with the rest left zero, and that is
// enough for the tests of events that have no short message.
Vst::Event NoteEvent(Steinberg::uint16 type, int channel, int pitch, float value, int offset) {
    Vst::Event event{};
    event.type = type;
    event.sampleOffset = offset;
    if (type == Vst::Event::kNoteOnEvent) {
        event.noteOn.channel = static_cast<Steinberg::int16>(channel);
        event.noteOn.pitch = static_cast<Steinberg::int16>(pitch);
        event.noteOn.velocity = value;
    } else if (type == Vst::Event::kNoteOffEvent) {
        event.noteOff.channel = static_cast<Steinberg::int16>(channel);
        event.noteOff.pitch = static_cast<Steinberg::int16>(pitch);
        event.noteOff.velocity = value;
    } else if (type == Vst::Event::kPolyPressureEvent) {
        event.polyPressure.channel = static_cast<Steinberg::int16>(channel);
        event.polyPressure.pitch = static_cast<Steinberg::int16>(pitch);
        event.polyPressure.pressure = value;
    }
    return event;
}

TEST(MidiEncoding, HostEventsAsMessages) {
    // The channel goes into the low half of the status byte, so channel 3 turns 0x90 into 0x93.
    // Velocity 0.5 times 127 is 63.5 and is cut to 63. A note-off loses its velocity: 0.9 goes in
    // and 0 comes out.
    EXPECT_THAT(*EventToMidiMessage(NoteEvent(Vst::Event::kNoteOnEvent, 3, 60, 0.5f, 4)), IsMessage(4, 0x93, 60, 63));
    EXPECT_THAT(*EventToMidiMessage(NoteEvent(Vst::Event::kNoteOffEvent, 0, 61, 0.9f, 5)), IsMessage(5, 0x80, 61, 0));
    EXPECT_THAT(*EventToMidiMessage(NoteEvent(Vst::Event::kPolyPressureEvent, 1, 62, 1.0f, 6)),
                IsMessage(6, 0xA1, 62, 127));
    // These types give an empty optional, so a caller has to test the result before using it.
    // SysEx data takes a separate path through process.
    EXPECT_FALSE(EventToMidiMessage(NoteEvent(Vst::Event::kDataEvent, 0, 0, 0, 0)).has_value());
    EXPECT_FALSE(EventToMidiMessage(NoteEvent(Vst::Event::kNoteExpressionValueEvent, 0, 0, 0, 0)).has_value());
}

TEST(MidiEncoding, MessagesAsOutputEvents) {
    // The low half of status 0x92 is channel 2, and velocity 127 becomes exactly 1.0.
    const auto on = MidiMessageToEvent({3, 0x92, 64, 127});
    ASSERT_TRUE(on.has_value());
    EXPECT_EQ(on->type, Vst::Event::kNoteOnEvent);
    EXPECT_EQ(on->sampleOffset, 3);
    EXPECT_EQ(on->busIndex, 0);
    EXPECT_EQ(on->noteOn.channel, 2);
    EXPECT_EQ(on->noteOn.pitch, 64);
    EXPECT_EQ(on->noteOn.velocity, 1.0f);
    EXPECT_EQ(on->noteOn.noteId, 0);
    EXPECT_EQ(on->noteOn.length, 0);

    const auto off = MidiMessageToEvent({0, 0x81, 64, 64});
    ASSERT_TRUE(off.has_value());
    EXPECT_EQ(off->type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(off->noteOff.channel, 1);
    // The expected value is written as a product with the reciprocal because the comparison is
    // exact. Dividing 64 by 127 directly could round to a different last bit.
    EXPECT_EQ(off->noteOff.velocity, 64 * (1.0f / 127.0f));

    struct LegacyCase {
        MidiMessage message;
        int controlNumber, channel, value, value2;
    };
    // Usually data1 goes to value and data2 to value2. A control change differs: data1 is the
    // controller number, so 7 and 100 become controlNumber 7 and value 100. A program change has
    // one data byte, and its stray 9 is dropped.
    const LegacyCase legacy[] = {
        {{0, 0xA0, 60, 90}, Vst::kCtrlPolyPressure, 0, 60, 90}, {{0, 0xB5, 7, 100}, 7, 5, 100, 0},
        {{0, 0xC0, 5, 9}, Vst::kCtrlProgramChange, 0, 5, 0},    {{0, 0xD1, 64, 3}, Vst::kAfterTouch, 1, 64, 3},
        {{0, 0xE0, 0, 64}, Vst::kPitchBend, 0, 0, 64},
    };
    for (const LegacyCase& c : legacy) {
        // The cast makes the trace show a number. An uint8_t would be streamed as a character.
        SCOPED_TRACE(static_cast<int>(c.message.status));
        const auto event = MidiMessageToEvent(c.message);
        ASSERT_TRUE(event.has_value());
        EXPECT_EQ(event->type, Vst::Event::kLegacyMIDICCOutEvent);
        EXPECT_EQ(event->midiCCOut.controlNumber, c.controlNumber);
        EXPECT_EQ(event->midiCCOut.channel, c.channel);
        EXPECT_EQ(event->midiCCOut.value, c.value);
        EXPECT_EQ(event->midiCCOut.value2, c.value2);
    }
    // Status 0xF8 is a system message without a channel, so no event is made from it.
    EXPECT_FALSE(MidiMessageToEvent({0, 0xF8, 0, 0}).has_value());
}

TEST(MidiOutputQueueOrder, ByOffsetWithEqualOffsetsInArrivalOrder) {
    // Added with offsets 10, 5, 5, 7 and 10, the messages have to be read as 5, 5, 7, 10 and 10. A
    // new message goes behind those with the same offset, so 2 stays before 3, and 1 before 5.
    // This keeps a note-off and a note-on at the same sample in the order they were sent.
    MidiOutputQueue queue;
    queue.Add({10, 0x90, 1, 0});
    queue.Add({5, 0x90, 2, 0});
    queue.Add({5, 0x90, 3, 0});
    queue.Add({7, 0x90, 4, 0});
    queue.Add({10, 0x90, 5, 0});
    ASSERT_EQ(queue.Count(), 5);
    const int expectedData1[] = {2, 3, 4, 1, 5};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(queue.At(i).data1, expectedData1[i]) << i;
}

TEST(MidiOutputQueueGrowth, InStepsOf512WhenUnreadMessagesFillIt) {
    MidiOutputQueue queue;
    EXPECT_EQ(queue.Capacity(), 512);
    for (int i = 0; i < 512; ++i) ASSERT_TRUE(queue.Add({i, 0x90, 0, 0}));
    EXPECT_EQ(queue.Capacity(), 512);
    // Message 513 no longer fits, and the queue grows by one whole step to 1024. The 512 before it
    // filled the first step exactly without growth.
    ASSERT_TRUE(queue.Add({512, 0x90, 0, 0}));
    EXPECT_EQ(queue.Capacity(), 1024);
    EXPECT_EQ(queue.Count(), 513);

    // Read messages make room instead.
    MidiOutputQueue partlyRead;
    for (int i = 0; i < 512; ++i) partlyRead.Add({i, 0x90, 0, 0});
    // Reading two messages leaves 510, and the next one makes 511. That fits into the existing
    // 512, so the capacity does not change. Index 0 now means the oldest unread message, which has
    // offset 2.
    partlyRead.Consume(2);
    ASSERT_TRUE(partlyRead.Add({600, 0x90, 0, 0}));
    EXPECT_EQ(partlyRead.Capacity(), 512);
    EXPECT_EQ(partlyRead.Count(), 511);
    EXPECT_EQ(partlyRead.At(0).offset, 2);
}

TEST(MidiOutputQueueGrowth, ResizedForTheBlockButNeverBelowWhatIsQueued) {
    MidiOutputQueue queue;
    // A request for 1000 is rounded up to two steps, 1024. A request for 64 still gives one full
    // step of 512.
    queue.Resize(1000);
    EXPECT_EQ(queue.Capacity(), 1024);
    queue.Resize(64);
    EXPECT_EQ(queue.Capacity(), 512);
    for (int i = 0; i < 600; ++i) queue.Add({i, 0x90, 0, 0});
    queue.Consume(10);
    // Of 600 messages 10 have been read, so 590 are waiting. One step of 512 would cut some of
    // them off, so the capacity becomes exactly 590, without rounding, and nothing queued is lost.
    queue.Resize(64);
    EXPECT_EQ(queue.Count(), 590);
    EXPECT_EQ(queue.Capacity(), 590);
    EXPECT_EQ(queue.At(0).offset, 10);
}

TEST(MidiProcess, ControllerParametersInputEventsAndEditorMidiReachTheProcessorAndTheHost) {
    auto plug = MidiPlug();
    StartProcessing(*plug);
    // StartProcessing may leave records of its own, and the sizes below must count only this
    // block.
    plug->ClearRecords();
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(kMidiControllerParamBase + 7, 12, 1.0);
    auto input = host::MakeHostObject<EventList>();
    // The note-on at 20 is listed before the note-off at 3. This lets the test tell apart the
    // order in which process reads events and the order in which it writes them.
    input->events.push_back(NoteEvent(Vst::Event::kNoteOnEvent, 0, 60, 1.0f, 20));
    input->events.push_back(NoteEvent(Vst::Event::kNoteOffEvent, 0, 60, 0.0f, 3));
    // The event carries only a pointer to these bytes, so the array has to stay alive until
    // process has returned and the results are checked.
    const uint8_t sysEx[] = {0xF0, 0x7D, 0x01, 0xF7};
    Vst::Event data{};
    data.type = Vst::Event::kDataEvent;
    data.sampleOffset = 8;
    data.data.size = sizeof sysEx;
    data.data.bytes = sysEx;
    input->events.push_back(data);
    plug->QueueMidiFromEditor({0, 0xC0, 5, 0});
    auto output = host::MakeHostObject<EventList>();

    AudioBlock<float> block(64);
    block.data.inputParameterChanges = changes.get();
    block.data.inputEvents = input.get();
    block.data.outputEvents = output.get();
    ASSERT_EQ(plug->process(block.data), kResultOk);

    // Messages reach the plug by source, not sorted by offset: first controller parameters, then
    // the event list in its own order, then what the editor queued. The offsets therefore read 12,
    // 20, 3 and 0.
    ASSERT_EQ(plug->midiProcessed.size(), 4u);
    EXPECT_THAT(plug->midiProcessed[0], IsMessage(12, 0xB0, 7, 127));
    EXPECT_THAT(plug->midiProcessed[1], IsMessage(20, 0x90, 60, 127));
    EXPECT_THAT(plug->midiProcessed[2], IsMessage(3, 0x80, 60, 0));
    EXPECT_THAT(plug->midiProcessed[3], IsMessage(0, 0xC0, 5, 0));  // the editor's, after the host's
    ASSERT_EQ(plug->sysExProcessed.size(), 1u);
    EXPECT_EQ(plug->sysExProcessed[0].offset, 8);
    EXPECT_EQ(plug->sysExProcessed[0].size, 4);
    // The pointer itself is compared, not the bytes: the plug is given the host's memory without a
    // copy.
    EXPECT_EQ(plug->sysExProcessed[0].data, sysEx);

    // Passed through (the default processing), they leave ordered by offset.
    ASSERT_EQ(output->events.size(), 4u);
    // The output queue has sorted the four messages: program change at 0, note-off at 3,
    // controller at 12 and note-on at 20.
    EXPECT_EQ(output->events[0].sampleOffset, 0);
    EXPECT_EQ(output->events[0].midiCCOut.controlNumber, Vst::kCtrlProgramChange);
    EXPECT_EQ(output->events[1].type, Vst::Event::kNoteOffEvent);
    EXPECT_EQ(output->events[2].midiCCOut.controlNumber, 7);
    EXPECT_EQ(output->events[2].midiCCOut.value, 127);
    EXPECT_EQ(output->events[3].type, Vst::Event::kNoteOnEvent);
    // Sent messages are consumed, so none is sent again with the next block.
    EXPECT_EQ(plug->MidiOutput().Count(), 0);

    // The controller and the notes are waiting for the editor's idle tick.
    struct IdleTimer final : Timer {
        void Cancel() override {}
    } timer;
    // The tick is called directly, so the test needs neither a running timer nor a wait.
    plug->OnIdleTick(timer);
    // Three of the four short messages arrive. The program change came from the editor and is not
    // sent back to it.
    ASSERT_EQ(plug->midiToEditor.size(), 3u);
    EXPECT_THAT(plug->midiToEditor[0], IsMessage(12, 0xB0, 7, 127));
}

TEST(MidiProcess, WithoutAnOutputListMessagesWaitAndMoveIntoTheNextBlock) {
    auto plug = MidiPlug();
    StartProcessing(*plug);
    ASSERT_TRUE(plug->SendMidiMessage({10, 0x90, 60, 100}));
    AudioBlock<float> first(64);
    ASSERT_EQ(plug->process(first.data), kResultOk);
    // With no list to write to, the message stays queued. Its offset is then moved to count from
    // the start of the next block: 10 - 64 = -54.
    ASSERT_EQ(plug->MidiOutput().Count(), 1);
    EXPECT_EQ(plug->MidiOutput().At(0).offset, 10 - 64);

    auto output = host::MakeHostObject<EventList>();
    AudioBlock<float> second(64);
    second.data.outputEvents = output.get();
    ASSERT_EQ(plug->process(second.data), kResultOk);
    ASSERT_EQ(output->events.size(), 1u);
    // The late message leaves with its negative offset as it is, not clamped to 0.
    EXPECT_EQ(output->events[0].sampleOffset, -54);
}

TEST(MidiProcess, SysExFromTheEditorLeavesAsDataEventsEachWithItsOwnBytes) {
    auto plug = MidiPlug();
    StartProcessing(*plug);
    const uint8_t first[] = {0xF0, 0x01, 0xF7};
    const uint8_t second[] = {0xF0, 0x02, 0x03, 0xF7};
    // The fields are offset, size and the pointer to the bytes.
    plug->QueueSysExForHost({4, sizeof first, first});
    plug->QueueSysExForHost({9, sizeof second, second});
    auto output = host::MakeHostObject<EventList>();
    AudioBlock<float> block(16);
    block.data.outputEvents = output.get();
    ASSERT_EQ(plug->process(block.data), kResultOk);
    ASSERT_EQ(output->events.size(), 2u);
    // The events hold pointers, and these are read after process has returned, so the bytes must
    // still be there and must be separate for each event. The tuple turns each array into a
    // pointer and loses its length, which is why the size travels along as a third element.
    for (const auto& [event, bytes, size] :
         {std::tuple{output->events[0], first, sizeof first}, std::tuple{output->events[1], second, sizeof second}}) {
        EXPECT_EQ(event.type, Vst::Event::kDataEvent);
        EXPECT_EQ(event.data.type, Vst::DataEvent::kMidiSysEx);
        ASSERT_EQ(event.data.size, size);
        EXPECT_EQ(std::memcmp(event.data.bytes, bytes, size), 0);
    }
    EXPECT_EQ(output->events[1].sampleOffset, 9);
}

TEST(MidiProcess, APluginWithoutMidiOutputDropsWhatItSends) {
    auto plug = MidiPlug(false);
    StartProcessing(*plug);
    auto input = host::MakeHostObject<EventList>();
    input->events.push_back(NoteEvent(Vst::Event::kNoteOnEvent, 0, 60, 1.0f, 0));
    AudioBlock<float> block(16);
    block.data.inputEvents = input.get();
    ASSERT_EQ(plug->process(block.data), kResultOk);
    // The missing output does not affect input: the note is still processed, but passing it on
    // leaves the queue empty.
    EXPECT_EQ(plug->midiProcessed.size(), 1u);
    EXPECT_EQ(plug->MidiOutput().Count(), 0);
}

TEST(MidiProcess, SetupSizesTheOutputQueueForTheBlock) {
    auto plug = MidiPlug();
    SessionSetup session;
    session.maxBlock = 2048;
    StartProcessing(*plug, session);
    // 2048 is exactly four steps of 512, so nothing is rounded up.
    EXPECT_EQ(plug->MidiOutput().Capacity(), 2048);
}

}  // namespace
}  // namespace cranzel::test
