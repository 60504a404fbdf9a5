// Audio through the loaded module, compared bit for bit with the plug-in's own block
// processing run as a reference: both sample sizes, every block size up to the
// maximum, the sample rates hosts use, bypass, a mono input, an inactive output,
// parameter queues with several points, parameter flushes without audio and
// silence flags.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include "bundle_test.h"
#include "paired_run.h"
#include "parameter_changes.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

constexpr Vst::ParamID kBypassId = 65536;

// One set of parameter changes, given to the plug-in as one point per queue and to
// the reference as what they mean.
struct Settings {
    std::vector<std::pair<Vst::ParamID, double>> values;

    IPtr<host::ParameterChanges> Changes() const {
        auto changes = host::MakeHostObject<host::ParameterChanges>();
        for (const auto& [id, value] : values) changes->Add(id, 0, value);
        return changes;
    }
    void ApplyTo(ReferenceEffect& reference) const {
        for (const auto& [id, value] : values) {
            if (id == kBypassId)
                reference.SetBypassed(value > 0.5);
            else
                reference.SetNormalized(static_cast<int>(id), value);
        }
    }
};

const Settings kCrushed{{{0, 0.3}, {1, 0.7}, {2, 0.6}, {3, 0.8}, {4, 0.9}}};
const Settings kGated{{{2, 0.15}, {4, 0.4}, {3, 1.0}}};

template <typename T>
class Processing : public BundleTest {
protected:
    static constexpr int32 kSampleSize = AudioBlock<T>::kSampleSize;

    void SetUp() override {
        BundleTest::SetUp();
        if (HasFatalFailure()) return;
        Fresh();
    }

    // A new instance and a new reference, for tests that try several set-ups.
    void Fresh() {
        instance_ = NewInstance();
        ASSERT_TRUE(instance_);
        reference_ = std::make_unique<ReferenceEffect>();
    }

    // Starts both at this rate and block size; the run streams `frames` of test signal.
    PairedRun<T> Begin(double sampleRate, int maxBlock, int frames, int inputChannels = 2) {
        EXPECT_TRUE(instance_->Start(sampleRate, maxBlock, kSampleSize));
        reference_->Setup(sampleRate);
        return PairedRun<T>(instance_->Processor(), *reference_, TestSignal<T>(inputChannels, frames, 1), maxBlock);
    }

    // The next block with these changes, told to the reference as well.
    bool Next(PairedRun<T>& run, int frames, const Settings& settings) {
        settings.ApplyTo(*reference_);
        auto changes = settings.Changes();
        return run.Next(frames, changes);
    }

    std::unique_ptr<PluginInstance> instance_;
    std::unique_ptr<ReferenceEffect> reference_;
};

using SampleTypes = ::testing::Types<float, double>;
class SampleTypeNames {
public:
    template <typename T>
    static std::string GetName(int) {
        return sizeof(T) == sizeof(float) ? "Sample32" : "Sample64";
    }
};
TYPED_TEST_SUITE(Processing, SampleTypes, SampleTypeNames);

TYPED_TEST(Processing, MatchesTheBlockProcessingBitForBit) {
    auto run = this->Begin(48000, 512, 4096);
    ASSERT_TRUE(run.Next(512));
    ASSERT_TRUE(run.Next(300));
    ASSERT_TRUE(this->Next(run, 512, kCrushed));
    ASSERT_TRUE(run.Next(100));
    ASSERT_TRUE(this->Next(run, 512, kGated));
    // A host that sends its transport: the effect does not depend on it.
    Vst::ProcessContext context{};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid;
    context.sampleRate = 48000;
    context.tempo = 140;
    run.Block().data.processContext = &context;
    ASSERT_TRUE(run.Next(512));
    run.Block().data.processContext = nullptr;
    ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
}

TYPED_TEST(Processing, TakesEveryBlockSizeUpToTheMaximum) {
    const int sizes[] = {1, 2, 3, 5, 17, 64, 127, 128, 255, 256, 511, 512, 1, 1, 1, 333, 512, 7};
    int total = 0;
    for (int size : sizes) total += size;
    auto run = this->Begin(44100, 512, total);
    ASSERT_TRUE(this->Next(run, sizes[0], kCrushed));
    for (std::size_t i = 1; i < std::size(sizes); ++i) ASSERT_TRUE(run.Next(sizes[i])) << "block of " << sizes[i];
    EXPECT_TRUE(run.Matches());
}

TYPED_TEST(Processing, FollowsTheSampleRate) {
    for (double rate : {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0}) {
        SCOPED_TRACE(std::to_string(rate) + " Hz");
        this->Fresh();
        ASSERT_TRUE(this->instance_);
        auto run = this->Begin(rate, 1024, 4096);
        ASSERT_TRUE(this->Next(run, 1024, kGated));
        for (int block = 0; block < 3; ++block) ASSERT_TRUE(run.Next(1024));
        EXPECT_TRUE(run.Matches());
    }
}

TYPED_TEST(Processing, BypassPassesTheInputThroughUntouched) {
    auto run = this->Begin(48000, 256, 2048);
    ASSERT_TRUE(this->Next(run, 256, kCrushed));
    ASSERT_TRUE(this->Next(run, 256, Settings{{{kBypassId, 1.0}}}));
    ASSERT_TRUE(run.Next(256));
    ASSERT_TRUE(this->Next(run, 256, Settings{{{3, 0.1}}}));  // changes still land while bypassed
    for (int c = 0; c < 2; ++c) {
        const auto& out = run.PluginOut(c);
        const auto& in = run.Input(c);
        EXPECT_TRUE(SameSamples<TypeParam>(std::span(out).subspan(256, 768), std::span(in).subspan(256, 768)))
            << "channel " << c;
    }
    ASSERT_TRUE(this->Next(run, 256, Settings{{{kBypassId, 0.0}}}));
    ASSERT_TRUE(run.Next(256));
    EXPECT_TRUE(run.Matches()) << "the effect carries on where it stood";
}

TYPED_TEST(Processing, BypassSwitchesAboveOneHalf) {
    for (double value : {0.5, 0.5000001}) {
        SCOPED_TRACE(value);
        this->Fresh();
        ASSERT_TRUE(this->instance_);
        auto run = this->Begin(48000, 256, 256);
        ASSERT_TRUE(this->Next(run, 256, Settings{{{kBypassId, value}}}));
        EXPECT_TRUE(run.Matches());
        const bool passedThrough = SameSamples<TypeParam>(run.PluginOut(0), run.Input(0));
        EXPECT_EQ(passedThrough, value > 0.5);
    }
}

// A host with a mono track hands a one-channel input bus to the stereo effect.
TYPED_TEST(Processing, AMonoInputFeedsBothOutputs) {
    auto run = this->Begin(48000, 512, 2048, 1);
    ASSERT_TRUE(this->Next(run, 512, kCrushed));
    for (int block = 0; block < 3; ++block) ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
    EXPECT_TRUE(SameSamples<TypeParam>(run.PluginOut(1), run.PluginOut(0))) << "both outputs carry channel 0";
}

// The host does not listen to a bus it deactivated: the effect leaves its buffers
// alone, yet keeps running, so it goes on where it stood when the bus comes back.
TYPED_TEST(Processing, AnInactiveOutputBusIsLeftAlone) {
    ASSERT_EQ(this->instance_->Component().activateBus(Vst::kAudio, Vst::kOutput, 0, false), kResultOk);
    auto run = this->Begin(48000, 512, 1536);
    run.Block().FillOutputs(TypeParam(0.75));
    ASSERT_TRUE(this->Next(run, 512, kGated));
    for (int c = 0; c < 2; ++c)
        for (TypeParam sample : run.PluginOut(c)) ASSERT_EQ(sample, TypeParam(0.75)) << "output channel " << c;

    this->instance_->Stop();
    this->reference_->Reset();
    ASSERT_EQ(this->instance_->Component().activateBus(Vst::kAudio, Vst::kOutput, 0, true), kResultOk);
    ASSERT_TRUE(this->instance_->Start(48000, 512, this->kSampleSize));
    this->reference_->Setup(48000);
    PairedRun<TypeParam> after(this->instance_->Processor(), *this->reference_, TestSignal<TypeParam>(2, 1024, 9), 512);
    ASSERT_TRUE(after.Next(512));
    ASSERT_TRUE(after.Next(512));
    EXPECT_TRUE(after.Matches());
}

// Hosts send automation as several points per block; the effect renders the whole
// block with the last one.
TYPED_TEST(Processing, OnlyTheLastPointOfAQueueApplies) {
    auto run = this->Begin(48000, 512, 1024);
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(3, 0, 0.1);
    changes->Add(3, 200, 0.9);
    changes->Add(3, 511, 0.3);
    changes->Add(0, 0, 0.9);
    changes->Add(0, 100, 0.2);
    changes->Add(2, 0, 0.7);
    this->reference_->SetNormalized(3, 0.3);
    this->reference_->SetNormalized(0, 0.2);
    this->reference_->SetNormalized(2, 0.7);
    ASSERT_TRUE(run.Next(512, changes));
    ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches());
}

// A host may flush parameter changes with a block that carries no audio at all.
TYPED_TEST(Processing, AParameterFlushWithoutAudioStillApplies) {
    ASSERT_TRUE(this->instance_->Start(48000, 512, this->kSampleSize));
    this->reference_->Setup(48000);
    const auto flush = [&](const Settings& settings, int frames) {
        auto changes = settings.Changes();
        Vst::ProcessData data;
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = this->kSampleSize;
        data.numSamples = frames;
        data.inputParameterChanges = changes;
        return this->instance_->Processor().process(data);
    };
    EXPECT_EQ(flush(Settings{{{3, 0.2}, {kBypassId, 1.0}}}, 0), kResultOk);
    EXPECT_EQ(this->instance_->StoredValues().at(3), 20.0);
    EXPECT_EQ(this->instance_->State().at(40), 1) << "bypassed by the flush";
    EXPECT_EQ(flush(Settings{{{kBypassId, 0.0}, {1, 0.9}}}, 0), kResultOk);
    EXPECT_EQ(this->instance_->State().at(40), 0);

    this->reference_->SetNormalized(3, 0.2);
    this->reference_->SetNormalized(1, 0.9);
    PairedRun<TypeParam> run(this->instance_->Processor(), *this->reference_, TestSignal<TypeParam>(2, 1024, 4), 512);
    ASSERT_TRUE(run.Next(512));
    ASSERT_TRUE(run.Next(512));
    EXPECT_TRUE(run.Matches()) << "the flushed values are the ones the audio uses";
}

// Frames without buses to read or write are rendered into the effect's own buffers.
TYPED_TEST(Processing, ABlockWithFramesButNoBusesIsHarmless) {
    ASSERT_TRUE(this->instance_->Start(48000, 512, this->kSampleSize));
    Vst::ProcessData data;
    data.symbolicSampleSize = this->kSampleSize;
    data.numSamples = 512;
    EXPECT_EQ(this->instance_->Processor().process(data), kResultOk);
}

TYPED_TEST(Processing, SilenceFlagsOnTheInputChangeNothing) {
    auto run = this->Begin(48000, 256, 1024);
    auto& block = run.Block();
    block.InBus(0).silenceFlags = 0x3;
    ASSERT_TRUE(this->Next(run, 256, kGated));
    ASSERT_TRUE(run.Next(256));
    EXPECT_TRUE(run.Matches()) << "flags are a hint; the samples are what counts";
    EXPECT_EQ(block.OutBus(0).silenceFlags, 0u) << "the output's flags are the host's";

    // Real silence, flagged: the output is the effect's answer to silence.
    Channels<TypeParam> silence(2, std::vector<TypeParam>(512));
    PairedRun<TypeParam> quiet(this->instance_->Processor(), *this->reference_, std::move(silence), 256);
    quiet.Block().InBus(0).silenceFlags = 0x3;
    ASSERT_TRUE(quiet.Next(256));
    ASSERT_TRUE(quiet.Next(256));
    EXPECT_TRUE(quiet.Matches());
}

}  // namespace
}  // namespace cranzel::test
