// Speaker arrangements a host proposes with setBusArrangements: stereo in and out is
// the one layout the effect has; everything else is refused and leaves the buses as
// they were, and a refusal does not break the audio that follows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "bundle_test.h"
#include "paired_run.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;
namespace Arr = Vst::SpeakerArr;

// Every layout test sends its proposal through the processor, then reads the buses back through
// both the component and the processor, because the result code alone does not show whether a
// refusal altered anything. The instance is fresh for each test, but the table of refusals runs on
// a single one, so each refused case must leave stereo behind for the next. The last test makes
// its own instances, since the host's name comes from the context given at creation.
class Arrangements : public InstanceTest {
protected:
    tresult Propose(std::vector<Vst::SpeakerArrangement> ins, std::vector<Vst::SpeakerArrangement> outs) {
        // The vector sizes become the bus counts, so an empty list proposes zero buses, and its
        // data() may then be null.
        return instance_->Processor().setBusArrangements(ins.data(), static_cast<int32>(ins.size()), outs.data(),
                                                         static_cast<int32>(outs.size()));
    }

    // The buses as a host reads them back: one stereo bus each way.
    ::testing::AssertionResult StillStereo() {
        auto& component = instance_->Component();
        for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput}) {
            const char* name = direction == Vst::kInput ? "input" : "output";
            // The count comes first, so that index 0 is only asked about once exactly one bus is
            // known to exist.
            if (component.getBusCount(Vst::kAudio, direction) != 1)
                return ::testing::AssertionFailure() << name << " bus count changed";
            Vst::BusInfo info{};
            if (component.getBusInfo(Vst::kAudio, direction, 0, info) != kResultOk || info.channelCount != 2)
                return ::testing::AssertionFailure() << name << " bus is not two channels";
            // Zero is not kStereo, so a call that reports success without writing an arrangement
            // still fails.
            Vst::SpeakerArrangement arrangement = 0;
            if (instance_->Processor().getBusArrangement(direction, 0, arrangement) != kResultOk ||
                arrangement != Arr::kStereo)
                return ::testing::AssertionFailure() << name << " arrangement is " << arrangement;
        }
        return ::testing::AssertionSuccess();
    }
};

TEST_F(Arrangements, AcceptsStereoInAndOut) {
    EXPECT_EQ(Propose({Arr::kStereo}, {Arr::kStereo}), kResultOk);
    EXPECT_TRUE(StillStereo());
}

// The buses follow the effect's channel counts: any two speakers are its stereo pair.
TEST_F(Arrangements, TakesAnotherTwoSpeakerLayoutAsStereo) {
    // Each side has two speakers but neither is kStereo. The proposal succeeds and still reads
    // back as kStereo, so a host must not take kResultOk to mean its exact layout was kept.
    EXPECT_EQ(Propose({Arr::kStereoSurround}, {Arr::kStereoSide}), kResultOk);
    EXPECT_TRUE(StillStereo());
}

TEST_F(Arrangements, RefusesLayoutsItCannotProcess) {
    struct Case {
        const char* what;
        std::vector<Vst::SpeakerArrangement> ins, outs;
    };
    // The cases break either the channel count of a bus or the number of buses. kEmpty is one bus
    // with no speakers, which is a different proposal from an empty list.
    const Case cases[] = {
        {"mono in, stereo out", {Arr::kMono}, {Arr::kStereo}},
        {"stereo in, mono out", {Arr::kStereo}, {Arr::kMono}},
        {"mono in and out", {Arr::kMono}, {Arr::kMono}},
        {"5.1 in and out", {Arr::k51}, {Arr::k51}},
        {"stereo in, 7.1 out", {Arr::kStereo}, {Arr::k71CineFullFront}},
        {"a side-chain input", {Arr::kStereo, Arr::kStereo}, {Arr::kStereo}},
        {"two outputs", {Arr::kStereo}, {Arr::kStereo, Arr::kStereo}},
        {"no input", {}, {Arr::kStereo}},
        {"no output", {Arr::kStereo}, {}},
        {"no buses at all", {}, {}},
        {"empty arrangements", {Arr::kEmpty}, {Arr::kEmpty}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Propose(c.ins, c.outs), kResultFalse);
        EXPECT_TRUE(StillStereo());
    }
}

TEST_F(Arrangements, AudioAfterARefusalIsUnharmed) {
    ReferenceEffect reference;
    // The signal is 2048 frames, four blocks of 512: one is played before the refusal and three
    // after it.
    PairedRun<float> run(instance_->Processor(), reference, TestSignal<float>(2, 2048, 11), 512);
    ASSERT_TRUE(instance_->Start(48000, 512, Vst::kSample32));
    reference.Setup(48000);
    ASSERT_TRUE(run.Next(512));
    // Layouts are negotiated while the effect is inactive, so processing stops first. The
    // reference is reset and set up again at the same points, so that both sides restart together
    // and old state cannot make their samples differ.
    instance_->Stop();
    reference.Reset();

    ASSERT_EQ(Propose({Arr::kMono}, {Arr::kMono}), kResultFalse);
    ASSERT_TRUE(instance_->Start(48000, 512, Vst::kSample32));
    reference.Setup(48000);
    for (int block = 0; block < 3; ++block) ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
}

// Some hosts settle layouts their own way; the plug-in agrees to whatever they say.
TEST_F(Arrangements, HostsThatNegotiateOnTheirOwnAreAlwaysAnsweredYes) {
    for (const char* hostName : {"Ardour", "Mixbus"}) {
        SCOPED_TRACE(hostName);
        auto context = host::MakeHostObject<host::HostApplication>(hostName);
        std::string error;
        auto instance = PluginInstance::Create(Factory(), context, error);
        ASSERT_TRUE(instance) << error;
        // Mono each way is a layout that the ordinary path refuses with kResultFalse, so kResultOk
        // here can only come from the host's name.
        Vst::SpeakerArrangement mono = Arr::kMono;
        EXPECT_EQ(instance->Processor().setBusArrangements(&mono, 1, &mono, 1), kResultOk);
        Vst::SpeakerArrangement arrangement = 0;
        EXPECT_EQ(instance->Processor().getBusArrangement(Vst::kInput, 0, arrangement), kResultOk);
        EXPECT_EQ(arrangement, Arr::kStereo) << "answered yes, changed nothing";
    }
}

}  // namespace
}  // namespace cranzel::test
