// The process call in steady state takes no heap memory: the host's 32-bit blocks
// with automation, transport and (for a MIDI plug-in) events, through the real
// IAudioProcessor::process entry.

#include <gtest/gtest.h>

#include "alloc_counter.h"
#include "vst3/vst3_cranzel.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "session.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultOk;

constexpr int kFrames = 512;

TEST(ProcessAllocations, NoneInSteadyStateForTheEffect) {
    auto plug = Steinberg::owned(new Cranzel());
    StartProcessing(*plug);
    Vst::IAudioProcessor& processor = *plug;

    AudioBlock<float> block(kFrames);
    // A ramp from 0 to 0.499 that starts over every 500 frames, so the input is not silence.
    for (int i = 0; i < kFrames; ++i)
        block.in.Channel(0, 0)[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(i % 500);
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    // Offsets are frames within the block. Two points on the mix parameter make its value change
    // partway through, at frame 100.
    changes->Add(kParamMix, 0, 0.2);
    changes->Add(kParamMix, 100, 0.7);
    changes->Add(kParamGateRate, 3, 0.4);
    changes->Add(kBypassParamId, 0, 0.0);
    Vst::ProcessContext context{};
    context.tempo = 128.0;
    context.state = Vst::ProcessContext::kPlaying;
    block.data.inputParameterChanges = changes.get();
    block.data.processContext = &context;
    ASSERT_EQ(processor.process(block.data), kResultOk);  // warm-up

    // Counting starts after the first block, so whatever that block and the setup above allocate
    // is left out.
    AllocationScope scope;
    for (int n = 0; n < 20; ++n) {
        // Moves the transport on by one block, as a playing host would; the same parameter changes
        // are delivered again with each pass.
        context.projectTimeSamples += kFrames;
        processor.process(block.data);
    }
    EXPECT_EQ(scope.Count(), 0u);
}

TEST(ProcessAllocations, NoneInSteadyStateOnTheMidiPaths) {
    TestPlugSpec spec;
    spec.acceptsMidi = true;
    spec.emitsMidi = true;
    auto plug = TestPlug::Make(spec);
    plug->recordAudioThread = false;
    StartProcessing(*plug);
    Vst::IAudioProcessor& processor = *plug;

    AudioBlock<float> block(kFrames);
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(kMidiControllerParamBase + 1, 10, 0.5);
    changes->Add(1, 0, 0.5);
    auto input = host::MakeHostObject<EventList>();
    Vst::Event note{};
    note.type = Vst::Event::kNoteOnEvent;
    note.sampleOffset = 40;
    note.noteOn.pitch = 60;
    note.noteOn.velocity = 0.5f;
    input->events.assign(8, note);
    auto output = host::MakeHostObject<EventList>();
    // Room for the events of a block is taken before counting starts, so that the test's own list
    // need not grow inside the measured loop. Clearing it between blocks keeps that room.
    output->events.reserve(64);
    block.data.inputParameterChanges = changes.get();
    block.data.inputEvents = input.get();
    block.data.outputEvents = output.get();
    ASSERT_EQ(processor.process(block.data), kResultOk);
    // The eight notes and the one controller change come out again; the change of parameter 1 adds
    // no event.
    ASSERT_EQ(output->events.size(), 9u);

    AllocationScope scope;
    for (int n = 0; n < 20; ++n) {
        output->events.clear();
        // A note-on (status 0x90) for key 61, queued anew before each block.
        plug->QueueMidiFromEditor({0, 0x90, 61, 100});
        processor.process(block.data);
    }
    EXPECT_EQ(scope.Count(), 0u);
    // The list holds the last block only: the nine events from before plus one queued note.
    // Messages left over from earlier passes would make it more.
    EXPECT_EQ(output->events.size(), 10u);
}

}  // namespace
}  // namespace cranzel::test
