// The order of calls around the audio: hosts that never set up processing, that
// switch processing and activation on and off, that terminate and initialize again,
// and the figures a host reads before it schedules the effect (latency, tail,
// sample sizes), with the set-ups it must refuse.

#include <gtest/gtest.h>

#include <string>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include "bundle_test.h"
#include "memory_stream.h"
#include "paired_run.h"
#include "parameter_changes.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Takes an effect through set-up, activation, processing, suspension and termination in several
// orders and compares its sound with a reference model. The two know nothing of each other, so
// what a test does to the plug-in it must repeat on reference_: Setup for a new rate, Reset after
// a stop, SetNormalized for a parameter. PairedRun feeds both the same signal and keeps both
// outputs, so one Matches at the end covers the whole history. The signal given to it must be as
// long as the blocks drawn from it add up to.
class Lifecycle : public InstanceTest {
protected:
    Vst::IAudioProcessor& Processor() { return instance_->Processor(); }
    Vst::IComponent& Component() { return instance_->Component(); }

    tresult Setup(double rate, int32 maxBlock, int32 sampleSize = Vst::kSample32, int32 mode = Vst::kRealtime) {
        // ProcessSetup is filled by position: mode, sample size, largest block, rate. That is not
        // the order of this method's parameters.
        Vst::ProcessSetup setup{mode, sampleSize, maxBlock, rate};
        return Processor().setupProcessing(setup);
    }

    // Carries its state from block to block and is new for each test, as GoogleTest builds a fresh
    // fixture every time.
    ReferenceEffect reference_;
};

// Before any set-up the effect runs at its initial 44100 Hz state and takes 32-bit
// blocks of any length, even longer than its initial buffers.
TEST_F(Lifecycle, RunsWithoutSetupProcessing) {
    ASSERT_EQ(Component().setActive(true), kResultOk);
    ASSERT_EQ(Processor().setProcessing(true), kResultOk);
    // 2263 frames are the four blocks below: 256 + 1000 + 7 + 1000. The capacity of 1000 sizes the
    // test's own buffers; the plug-in is not told of it.
    PairedRun<float> run(Processor(), reference_, TestSignal<float>(2, 2263, 8), 1000);
    ASSERT_TRUE(run.Next(256));
    ASSERT_TRUE(run.Next(1000));
    ASSERT_TRUE(run.Next(7));
    ASSERT_TRUE(run.Next(1000));
    EXPECT_TRUE(run.Matches());
    Processor().setProcessing(false);
    Component().setActive(false);
}

TEST_F(Lifecycle, SurvivesRepeatedActivationAndProcessingCycles) {
    // Six rounds of four 256-frame blocks: one at the start, three in the loop, one after the
    // suspend and one after the new set-up. Nothing is processed until Next, so the run can be
    // made before the set-up.
    PairedRun<float> run(Processor(), reference_, TestSignal<float>(2, 6 * 4 * 256, 2), 256);
    // Returns a bool for the caller to assert on, since ASSERT macros need a void function.
    const auto blocks = [&](int count) {
        for (int i = 0; i < count; ++i)
            if (!run.Next(256)) return false;
        return true;
    };

    ASSERT_EQ(Setup(48000, 256), kResultOk);
    reference_.Setup(48000);
    ASSERT_EQ(Component().setActive(true), kResultOk);
    ASSERT_EQ(Processor().setProcessing(true), kResultOk);
    ASSERT_TRUE(blocks(4));

    for (int cycle = 0; cycle < 3; ++cycle) {  // processing off and on again
        ASSERT_EQ(Processor().setProcessing(false), kResultOk);
        // After a stop the plug-in is expected to begin again from a cleared state. Without this
        // the reference would carry on from the earlier blocks and the outputs would part.
        reference_.Reset();
        ASSERT_EQ(Processor().setProcessing(true), kResultOk);
        ASSERT_TRUE(blocks(4));
    }

    ASSERT_EQ(Processor().setProcessing(false), kResultOk);  // suspend and resume
    // One reset stands for the stop and the deactivation together. There is no new set-up here, so
    // 48000 Hz has to survive the suspension.
    reference_.Reset();
    ASSERT_EQ(Component().setActive(false), kResultOk);
    ASSERT_EQ(Component().setActive(true), kResultOk);
    ASSERT_EQ(Processor().setProcessing(true), kResultOk);
    ASSERT_TRUE(blocks(4));

    ASSERT_EQ(Processor().setProcessing(false), kResultOk);  // a new set-up, offline
    reference_.Reset();
    ASSERT_EQ(Component().setActive(false), kResultOk);
    ASSERT_EQ(Setup(44100, 256, Vst::kSample32, Vst::kOffline), kResultOk);
    // The reference is given the rate and nothing about offline mode, so the mode must not change
    // the sound.
    reference_.Setup(44100);
    ASSERT_EQ(Component().setActive(true), kResultOk);
    ASSERT_EQ(Processor().setProcessing(true), kResultOk);
    ASSERT_TRUE(blocks(4));
    ASSERT_EQ(Processor().setProcessing(false), kResultOk);
    ASSERT_EQ(Component().setActive(false), kResultOk);

    EXPECT_TRUE(run.Matches());
}

TEST_F(Lifecycle, TerminateThenInitializeBuildsEverythingAgain) {
    ASSERT_EQ(instance_->Controller().setParamNormalized(3, 0.8), kResultOk);
    // Saved before terminate, which empties the parameter list.
    const std::vector<uint8_t> saved = instance_->State();

    ASSERT_EQ(Component().terminate(), kResultOk);
    // The object outlives terminate because instance_ still holds it, so it can be asked for its
    // counts.
    EXPECT_EQ(instance_->Controller().getParameterCount(), 0);
    EXPECT_EQ(Component().getBusCount(Vst::kAudio, Vst::kInput), 0);

    ASSERT_EQ(Component().initialize(HostContext()), kResultOk);
    EXPECT_EQ(instance_->Controller().getParameterCount(), 6);
    EXPECT_EQ(instance_->Units().getUnitCount(), 1);
    EXPECT_EQ(Component().getBusCount(Vst::kAudio, Vst::kInput), 1);
    EXPECT_EQ(Component().getBusCount(Vst::kAudio, Vst::kOutput), 1);
    // terminate makes a new initialize possible, and that one in turn blocks the next.
    EXPECT_EQ(instance_->Controller().initialize(HostContext()), kResultFalse) << "still only once";

    // A host restores the project's state into the fresh instance, then plays.
    for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput})
        ASSERT_EQ(Component().activateBus(Vst::kAudio, direction, 0, true), kResultOk);
    auto stream = host::MakeHostObject<host::MemoryStream>(saved);
    ASSERT_EQ(Component().setState(stream), kResultOk);
    // The state went in through the component, yet the controller shows it with no further call:
    // they are one object.
    EXPECT_DOUBLE_EQ(instance_->Controller().getParamNormalized(3), 0.8);
    reference_.SetNormalized(3, 0.8);
    ASSERT_TRUE(instance_->Start(48000, 512, Vst::kSample32));
    reference_.Setup(48000);
    PairedRun<float> run(Processor(), reference_, TestSignal<float>(2, 1024, 6), 512);
    ASSERT_TRUE(run.Next(512));
    ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
}

TEST_F(Lifecycle, NoLatencyNoTail) {
    EXPECT_EQ(Processor().getLatencySamples(), 0u);
    EXPECT_EQ(Processor().getTailSamples(), 0u);
    FUnknownPtr<Vst::IProcessContextRequirements> requirements(&Processor());
    ASSERT_TRUE(requirements);
    EXPECT_EQ(requirements->getProcessContextRequirements(), 0u) << "the effect needs no transport";
}

TEST_F(Lifecycle, ProcessesBothSampleSizesOnly) {
    // 2 and -1 lie directly outside the two valid constants, which are 0 and 1.
    const std::pair<int32, tresult> cases[] = {
        {Vst::kSample32, kResultOk}, {Vst::kSample64, kResultOk}, {2, kResultFalse}, {-1, kResultFalse}};
    for (const auto& [size, answer] : cases) EXPECT_EQ(Processor().canProcessSampleSize(size), answer) << size;
}

// A refused set-up is not taken: the one before stays in force.
TEST_F(Lifecycle, RefusesSetupsItCannotHonour) {
    ASSERT_EQ(Setup(44100, 512), kResultOk);
    reference_.Setup(44100);
    struct Case {
        const char* what;
        int32 sampleSize;
        int32 maxBlock;
    };
    // One fault per row. The last asks for 1,073,741,824 frames, which at 4 bytes a sample is 4
    // GiB per channel.
    const Case cases[] = {{"an unknown sample size", 2, 512},
                          {"a negative block size", Vst::kSample32, -1},
                          {"blocks of gigabytes", Vst::kSample32, 1 << 30}};
    // All of these ask for 96000 Hz while the reference stays at 44100, so a set-up taken in spite
    // of its refusal would be heard in the comparison.
    for (const Case& c : cases) EXPECT_EQ(Setup(96000, c.maxBlock, c.sampleSize), kResultFalse) << c.what;

    ASSERT_EQ(Component().setActive(true), kResultOk);
    ASSERT_EQ(Processor().setProcessing(true), kResultOk);
    PairedRun<float> run(Processor(), reference_, TestSignal<float>(2, 2048, 12), 512);
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(2, 0, 0.4);  // the gate's speed shows the sample rate
    // Set before the block, as the plug-in gets its change at the block's start.
    reference_.SetNormalized(2, 0.4);
    ASSERT_TRUE(run.Next(512, changes));
    // No changes are sent with these blocks: the value from the first one must hold.
    for (int block = 0; block < 3; ++block) ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
    Processor().setProcessing(false);
    Component().setActive(false);
}

}  // namespace
}  // namespace cranzel::test
