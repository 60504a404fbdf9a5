// Setting up processing and the process call: parameter changes, bypass, the host's
// transport, the offline flag and how host buffers reach the plug-in's channels.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "component_handler.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "session.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

TEST(ProcessSetup, SampleSizesAre32And64BitOnly) {
    auto plug = TestPlug::Make();
    EXPECT_EQ(plug->canProcessSampleSize(Vst::kSample32), kResultOk);
    EXPECT_EQ(plug->canProcessSampleSize(Vst::kSample64), kResultOk);
    // The two accepted sizes are 0 and 1, so 2 and -1 are the nearest values outside on either
    // side.
    EXPECT_EQ(plug->canProcessSampleSize(2), kResultFalse);
    EXPECT_EQ(plug->canProcessSampleSize(-1), kResultFalse);
    // Zero means that no field of the process context is requested from the host.
    EXPECT_EQ(plug->getProcessContextRequirements(), 0u);
}

TEST(ProcessSetup, AcceptedSetupReachesTheCoreAndResetsTheDsp) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    // The fields are process mode, sample size, largest block and sample rate. 1500 is no multiple
    // of 512, so the exact size of the channel buffers and the rounded capacity of the MIDI queue
    // can be told apart.
    Vst::ProcessSetup setup{Vst::kOffline, Vst::kSample64, 1500, 96000.0};
    ASSERT_EQ(plug->setupProcessing(setup), kResultOk);
    EXPECT_EQ(plug->StoredProcessSetup().maxSamplesPerBlock, 1500);
    EXPECT_EQ(plug->SampleRate(), 96000.0);
    EXPECT_EQ(plug->BlockSize(), 1500);
    EXPECT_EQ(plug->Channel(kBusOutput, 0).ownBuffer.size(), 1500u);
    EXPECT_EQ(plug->MidiOutput().Capacity(), 1536);  // rounded up to whole steps of 512
    // The one reset comes from setupProcessing. initialize does not add another.
    EXPECT_EQ(plug->resets, 1);
}

TEST(ProcessSetup, RefusedSetupsChangeNothing) {
    const Vst::ProcessSetup refused[] = {
        {Vst::kRealtime, 2, 512, 44100.0},                   // no such sample size
        {Vst::kRealtime, Vst::kSample32, INT_MAX, 44100.0},  // buffers no machine has
        {Vst::kRealtime, Vst::kSample32, -1, 44100.0},
    };
    // The row is copied because setupProcessing takes a reference it could write through, and the
    // table is const.
    for (Vst::ProcessSetup setup : refused) {
        SCOPED_TRACE(setup.maxSamplesPerBlock);
        auto plug = TestPlug::Make();
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        // A good setup goes in first, so there are known values that a refused one could spoil.
        Vst::ProcessSetup good{Vst::kRealtime, Vst::kSample32, 256, 44100.0};
        ASSERT_EQ(plug->setupProcessing(good), kResultOk);
        EXPECT_EQ(plug->setupProcessing(setup), kResultFalse);
        EXPECT_EQ(plug->StoredProcessSetup().maxSamplesPerBlock, 256);
        EXPECT_EQ(plug->StoredProcessSetup().symbolicSampleSize, Vst::kSample32);
        EXPECT_EQ(plug->BlockSize(), 256);
        EXPECT_EQ(plug->SampleRate(), 44100.0);
        // Still the reset from the good setup. A refused call must not clear the state of a DSP
        // that carries on with the old settings.
        EXPECT_EQ(plug->resets, 1);
    }
}

TEST(ProcessSetup, StoppingProcessingResetsTheDspAndActivationIsPassedOn) {
    auto plug = TestPlug::Make();
    StartProcessing(*plug);
    // StartProcessing leaves exactly one reset and one activation behind. The checks below build
    // on these counts.
    EXPECT_EQ(plug->resets, 1);
    EXPECT_EQ(plug->activeChanges, std::vector<bool>{true});
    ASSERT_EQ(plug->setProcessing(false), kResultOk);
    // Stopping adds the second reset, so no old state is left when processing starts again. It
    // does so before the bus of calls reaches setActive.
    EXPECT_EQ(plug->resets, 2);
    ASSERT_EQ(plug->setActive(false), kResultOk);
    EXPECT_EQ(plug->activeChanges, (std::vector<bool>{true, false}));
}

TEST(ProcessSetup, TailAndLatency) {
    auto plug = TestPlug::Make();
    auto handler = host::MakeHostObject<host::ComponentHandler>();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    EXPECT_EQ(plug->getTailSamples(), 0u);
    // INT_MAX stands for an endless tail and is translated to the host's own constant. The value
    // one below it is an ordinary length and passes through unchanged.
    plug->ChangeTail(INT_MAX);
    EXPECT_EQ(plug->getTailSamples(), Vst::kInfiniteTail);
    plug->ChangeTail(INT_MAX - 1);
    EXPECT_EQ(plug->getTailSamples(), static_cast<Steinberg::uint32>(INT_MAX - 1));

    plug->ChangeLatency(16);  // no handler yet: stored only
    ASSERT_EQ(plug->setComponentHandler(handler.get()), kResultOk);
    plug->ChangeLatency(64);
    EXPECT_EQ(plug->getLatencySamples(), 64u);
    // Only the change to 64 is announced. Attaching the handler does not make up for the earlier
    // change to 16, so there is one event and not two.
    ASSERT_EQ(handler->Events().size(), 1u);
    EXPECT_EQ(handler->Events()[0].kind, host::HandlerEvent::Kind::kRestart);
    EXPECT_EQ(handler->Events()[0].value, Vst::kLatencyChanged);
    // The delay that matches the latency follows the new value too, otherwise it would be out of
    // step with the figure given to the host.
    EXPECT_EQ(plug->GetLatencyDelay()->delayLength, 64);
}

TEST(ProcessParameterChanges, OnlyEachQueuesLastPointIsAppliedOnceBeforeTheAudio) {
    auto plug = TestPlug::Make();
    StartProcessing(*plug);
    plug->ClearRecords();
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    // Parameter 1 gets three points and only the last, 0.3 at offset 20, may take effect.
    // Parameter 2 has a single point.
    changes->Add(1, 0, 0.1);
    changes->Add(1, 10, 0.2);
    changes->Add(1, 20, 0.3);
    changes->Add(2, 5, 1.0);
    AudioBlock<float> block(32);
    block.data.inputParameterChanges = changes.get();
    ASSERT_EQ(plug->process(block.data), kResultOk);

    ASSERT_EQ(plug->paramChanges.size(), 2u);
    EXPECT_EQ(plug->paramChanges[0].index, 1);
    EXPECT_EQ(plug->paramChanges[0].source, kSourceHost);
    EXPECT_EQ(plug->paramChanges[0].offset, 20);
    // No render came before this change although its point lies at sample 20. The block is not
    // split at the point: the value holds from its first sample, and the offset is only reported.
    EXPECT_EQ(plug->paramChanges[0].rendersBefore, 0u);
    EXPECT_EQ(plug->paramChanges[1].index, 2);
    EXPECT_EQ(plug->paramChanges[1].offset, 5);
    ASSERT_EQ(plug->renders.size(), 1u);
    // The parameter runs from 0 to 100, so the normalized 0.3 becomes 30. The render already sees
    // it.
    EXPECT_DOUBLE_EQ(plug->renders[0].paramValues[1], 30.0);
    EXPECT_DOUBLE_EQ(plug->renders[0].paramValues[2], 100.0);
    // The host's own parameter objects keep what the host set through the controller.
    EXPECT_DOUBLE_EQ(plug->HostParameter(1)->getNormalized(), 0.1);
}

TEST(ProcessParameterChanges, QueuesThatAreEmptyOrNameNoParameterAreIgnored) {
    auto plug = TestPlug::Make();
    StartProcessing(*plug);
    plug->ClearRecords();
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    Steinberg::int32 index = 0;
    // This adds a queue for parameter 0 but no point, so there is no last value to apply and the
    // parameter stays at 0.0.
    changes->addParameterData(0, index);  // a queue without points
    changes->Add(3, 0, 0.5);              // one past the last parameter
    // This is 65537, one below 65538, where the MIDI controller ids begin.
    changes->Add(0x10001, 0, 0.5);
    changes->Add(0x10002, 0, 0.5);  // a MIDI controller of a plug-in without MIDI input
    AudioBlock<float> block(8);
    block.data.inputParameterChanges = changes.get();
    ASSERT_EQ(plug->process(block.data), kResultOk);
    EXPECT_TRUE(plug->paramChanges.empty());
    EXPECT_TRUE(plug->midiProcessed.empty());
    EXPECT_DOUBLE_EQ(plug->GetParam(0)->GetValue(), 0.0);
}

TEST(ProcessBypass, AboveOneHalfPassesTheAudioThroughWithoutRendering) {
    // The comparison is strict: exactly 0.5 still renders, and the next case lies just above it.
    const std::pair<double, bool> cases[] = {{0.0, false}, {0.5, false}, {0.5000001, true}, {1.0, true}};
    for (const auto& [value, bypassed] : cases) {
        SCOPED_TRACE(value);
        auto plug = TestPlug::Make();
        StartProcessing(*plug);
        plug->ClearRecords();
        auto changes = host::MakeHostObject<host::ParameterChanges>();
        changes->Add(kBypassParamId, 3, value);
        AudioBlock<float> block(16);
        block.in.Fill(0.8f);
        block.data.inputParameterChanges = changes.get();
        ASSERT_EQ(plug->process(block.data), kResultOk);
        EXPECT_EQ(plug->Bypassed(), bypassed);
        EXPECT_EQ(plug->renders.size(), bypassed ? 0u : 1u);
        // The test's own rendering halves the input, so 0.4 means it ran and 0.8 means the input
        // was copied straight to the output.
        EXPECT_EQ(block.out.Channel(0, 1), std::vector<float>(16, bypassed ? 0.8f : 0.4f));
        // Bypass is handled before the plug's own parameters and is not reported as a change of
        // one of them.
        EXPECT_TRUE(plug->paramChanges.empty());

        // The switch stays where it is until the host moves it again.
        AudioBlock<float> next(16);
        ASSERT_EQ(plug->process(next.data), kResultOk);
        EXPECT_EQ(plug->Bypassed(), bypassed);
    }
}

TEST(ProcessContext, IsKeptForBlocksWithoutOneAndReadAsTheHostGivesIt) {
    auto plug = TestPlug::Make();
    StartProcessing(*plug);
    Vst::ProcessContext context{};
    context.tempo = 140.0;
    context.projectTimeMusic = 8.5;
    context.barPositionMusic = 8.0;
    context.cycleStartMusic = 4.0;
    context.cycleEndMusic = 12.0;
    context.timeSigNumerator = 7;
    context.timeSigDenominator = 8;
    context.projectTimeSamples = 44100;
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kCycleActive;

    AudioBlock<float> first(8);
    first.data.processContext = &context;
    ASSERT_EQ(plug->process(first.data), kResultOk);
    // This block has no context. The values checked below are read after it, so they must have
    // been kept from the first block.
    AudioBlock<float> second(8);
    ASSERT_EQ(plug->process(second.data), kResultOk);

    const TimeInfo& info = plug->GetTimeInfo();
    EXPECT_EQ(info.tempo, 140.0);
    EXPECT_EQ(info.ppqPos, 8.5);
    EXPECT_EQ(info.lastBar, 8.0);
    EXPECT_EQ(info.cycleStart, 4.0);
    EXPECT_EQ(info.cycleEnd, 12.0);
    EXPECT_EQ(info.numerator, 7);
    EXPECT_EQ(info.denominator, 8);
    EXPECT_TRUE(info.transportIsRunning);
    EXPECT_TRUE(info.transportLoopEnabled);
    // The sample position counts only with the musical-time validity bit.
    EXPECT_EQ(info.samplePos, -1.0);

    // The validity bit is added and the playing bit removed in one step. The sample position then
    // changes from -1 to 44100, and the transport reads as stopped.
    context.state |= Vst::ProcessContext::kProjectTimeMusicValid;
    context.state &= ~Vst::ProcessContext::kPlaying;
    AudioBlock<float> third(8);
    third.data.processContext = &context;
    ASSERT_EQ(plug->process(third.data), kResultOk);
    EXPECT_EQ(plug->GetTimeInfo().samplePos, 44100.0);
    EXPECT_FALSE(plug->GetTimeInfo().transportIsRunning);
}

TEST(ProcessContext, OfflineRenderingFollowsTheProcessMode) {
    for (Steinberg::int32 mode : {Vst::kRealtime, Vst::kPrefetch, Vst::kOffline}) {
        SCOPED_TRACE(mode);
        auto plug = TestPlug::Make();
        SessionSetup session;
        session.processMode = mode;
        StartProcessing(*plug, session);
        AudioBlock<float> block(8);
        ASSERT_EQ(plug->process(block.data), kResultOk);
        // Only kOffline counts as offline. Prefetch is treated like realtime.
        EXPECT_EQ(plug->RenderingOffline(), mode == Vst::kOffline);
    }
}

TEST(ProcessAudio, AnInactiveOutputBusRendersIntoTheChannelsOwnBuffers) {
    TestPlugSpec spec;
    // One stereo input and two stereo outputs.
    spec.channelIo = "2-2.2";
    auto plug = TestPlug::Make(spec);
    StartProcessing(*plug);  // activates output bus 0 only
    AudioBlock<float> block({2}, {2, 2}, 8);
    block.in.Fill(0.5f);
    // 7.0 is a marker that the rendering here never produces. Where it is still found afterwards,
    // nothing was written to the host's buffer.
    block.out.Fill(7.0f);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    ASSERT_EQ(plug->renders.size(), 1u);
    // The active bus carries the halved input, 0.25, while both channels of the inactive bus keep
    // the marker.
    EXPECT_EQ(block.out.Channel(0, 0), std::vector<float>(8, 0.25f));
    EXPECT_EQ(block.out.Channel(1, 0), std::vector<float>(8, 7.0f));
    EXPECT_EQ(block.out.Channel(1, 1), std::vector<float>(8, 7.0f));

    ASSERT_EQ(plug->activateBus(Vst::kAudio, Vst::kOutput, 1, true), kResultOk);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    // The same block again, now with the second bus active: the marker is overwritten, so
    // rendering goes to the host's memory.
    EXPECT_EQ(block.out.Channel(1, 0), std::vector<float>(8, -1.0f));
}

TEST(ProcessAudio, AMonoHostInputLeavesTheSecondChannelUnconnected) {
    auto plug = TestPlug::Make();
    SessionSetup session;
    session.sampleSize = Vst::kSample64;
    StartProcessing(*plug, session);
    // The host gives one input channel to a plug that has two. The session runs in 64 bits, so
    // this also covers the path for double buffers.
    AudioBlock<double> block({1}, {2}, 4);
    block.in.Fill(0.5);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    ASSERT_EQ(plug->renders.size(), 1u);
    EXPECT_EQ(plug->renders[0].inputConnected, (std::vector<bool>{true, false}));
    EXPECT_EQ(block.out.Channel(0, 0), std::vector<double>(4, 0.25));
    // The unconnected channel reads silence, so its output is 0.0 and not leftover data.
    EXPECT_EQ(block.out.Channel(0, 1), std::vector<double>(4, 0.0));
}

TEST(ProcessAudio, ZeroFramesWithoutBusesStillDeliversTheParameterChanges) {
    auto plug = TestPlug::Make();
    StartProcessing(*plug);
    plug->ClearRecords();
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(2, 0, 0.7);
    // The data starts with no samples, no buses and no buffers. Hosts make such a call to hand
    // over parameter changes while no audio is running.
    Vst::ProcessData flush;
    flush.symbolicSampleSize = Vst::kSample32;
    flush.inputParameterChanges = changes.get();
    ASSERT_EQ(plug->process(flush), kResultOk);
    EXPECT_DOUBLE_EQ(plug->GetParam(2)->GetValue(), 70.0);
    ASSERT_EQ(plug->paramChanges.size(), 1u);
    // Rendering is still called once, with 0 frames, so a plug's processing code has to cope with
    // an empty block.
    ASSERT_EQ(plug->renders.size(), 1u);
    EXPECT_EQ(plug->renders[0].frames, 0);
    // Without host buffers neither side may count as connected, even though both buses are active.
    EXPECT_FALSE(plug->IsChannelConnected(kBusInput, 0));
    EXPECT_FALSE(plug->IsChannelConnected(kBusOutput, 0));
}

TEST(ProcessAudio, AHostThatNeverSetsUpProcessesIn32BitBlocksOf512) {
    auto plug = TestPlug::Make();
    SessionSetup session;
    session.setUp = false;
    StartProcessing(*plug, session);
    // No setup means no reset. The plug works with the sizes it was created with.
    EXPECT_EQ(plug->resets, 0);
    AudioBlock<float> block(1200);
    // Each input sample holds its own index. A piece read from or written to the wrong place would
    // show up as a wrong number.
    for (int i = 0; i < 1200; ++i) block.in.Channel(0, 0)[static_cast<std::size_t>(i)] = static_cast<float>(i);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    // A host block longer than the buffers is rendered a buffer's length at a time.
    ASSERT_EQ(plug->renders.size(), 3u);
    // 1200 is split into 512 + 512 + 176, and the second piece begins at input sample 512, not at
    // 0 again.
    EXPECT_EQ(plug->renders[0].frames, 512);
    EXPECT_EQ(plug->renders[1].frames, 512);
    EXPECT_EQ(plug->renders[2].frames, 176);
    EXPECT_EQ(plug->renders[1].firstInputSamples[0], 512.0);
    // ASSERT ends the test at the first wrong sample, where EXPECT could report up to 1200 of
    // them.
    for (int i = 0; i < 1200; ++i) ASSERT_EQ(block.out.Channel(0, 0)[static_cast<std::size_t>(i)], 0.5f * i) << i;
}

TEST(ProcessAudio, ASideChainIsConnectedWhileItsBusIsActiveAndClearedWhenItGoes) {
    TestPlugSpec spec;
    spec.channelIo = "2.2-2";
    auto plug = TestPlug::Make(spec);
    StartProcessing(*plug);
    AudioBlock<float> block({2, 2}, {2}, 8);
    block.in.Fill(0.5f);
    // The side chain gets 0.75 and the main input 0.5, so the first samples show which bus a
    // channel is reading.
    for (int c = 0; c < 2; ++c) std::fill(block.in.Channel(1, c).begin(), block.in.Channel(1, c).end(), 0.75f);

    ASSERT_EQ(plug->process(block.data), kResultOk);
    // The host already supplies buffers for the side chain, but its bus is not active yet.
    // Activation decides the connection, not the presence of a buffer.
    EXPECT_EQ(plug->renders.back().inputConnected, (std::vector<bool>{true, true, false, false}));

    ASSERT_EQ(plug->activateBus(Vst::kAudio, Vst::kInput, 1, true), kResultOk);
    ASSERT_EQ(plug->process(block.data), kResultOk);
    EXPECT_EQ(plug->renders.back().inputConnected, (std::vector<bool>{true, true, true, true}));
    // Channels are numbered across the buses: 0 and 1 are the main input, 2 and 3 the side chain.
    EXPECT_EQ(plug->renders.back().firstInputSamples, (std::vector<double>{0.5, 0.5, 0.75, 0.75}));

    ASSERT_EQ(plug->activateBus(Vst::kAudio, Vst::kInput, 1, false), kResultOk);
    // The host's side-chain buffers still hold 0.75 in this call, so the zeros expected below have
    // to come from the plug's own cleared buffers.
    ASSERT_EQ(plug->process(block.data), kResultOk);
    EXPECT_EQ(plug->renders.back().inputConnected, (std::vector<bool>{true, true, false, false}));
    // No stale side-chain audio in the buffers the unconnected channels read.
    EXPECT_EQ(plug->renders.back().firstInputSamples, (std::vector<double>{0.5, 0.5, 0.0, 0.0}));
}

}  // namespace
}  // namespace cranzel::test
