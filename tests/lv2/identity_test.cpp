// The LV2 module beside the VST 3 module, both from the build tree and both driven
// as their hosts drive them: the same audio, block sizes and settings must give the
// same samples, bit for bit. Settings change between blocks (the VST 3 host sends
// them as automation points, the LV2 host writes the control ports), the bypass
// included, at several sample rates and block sizes.

#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>

#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <span>
#include <vector>

#include "alloc_counter.h"
#include "audio_block.h"
#include "bundle_test.h"
#include "lilv_host.h"
#include "paired_run.h"
#include "parameter_changes.h"

namespace cranzel::test {
namespace {

namespace Vst = Steinberg::Vst;

constexpr Vst::ParamID kBypassId = 0x10000;
constexpr const char* kSymbols[5] = {"resolution", "downsample", "gate_rate", "mix", "volume"};

// Plain values a VST 3 host reaches exactly through its normalized value (v / 100
// and back gives v), so both formats run with the very same parameter values.
struct Setting {
    std::array<float, 5> values;
    bool bypassed;
};
constexpr Setting kSettings[] = {
    {{50, 50, 0, 50, 100}, false},        {{12.5, 87.5, 25, 100, 75}, false},  {{0, 0, 100, 62.5, 50}, false},
    {{100, 100, 6.25, 18.75, 100}, true}, {{37.5, 43.75, 50, 0, 87.5}, false}, {{25, 6.25, 12.5, 75, 0}, false},
    {{75, 18.75, 87.5, 100, 100}, false}, {{62.5, 100, 100, 87.5, 25}, true},  {{6.25, 25, 75, 43.75, 100}, false},
};
constexpr int kBlocksPerSetting = 3;

TEST(Lv2Identity, SettingsAreExactInBothFormats) {
    for (const Setting& setting : kSettings)
        for (const float v : setting.values) EXPECT_EQ(static_cast<double>(v) / 100.0 * 100.0, static_cast<double>(v));
}

// Both plug-ins at one sample rate and block size, fed the same input.
class FormatPair : public BundleTest {
protected:
    ::testing::AssertionResult Start(double sampleRate, int maxBlock) {
        vst3_ = NewInstance();
        if (!vst3_) return ::testing::AssertionFailure() << "no VST 3 instance";
        if (auto started = vst3_->Start(sampleRate, maxBlock, Vst::kSample32); !started) return started;
        lv2_ = Lv2Instance::Create(lilv_, sampleRate, maxBlock);
        if (!lv2_) return ::testing::AssertionFailure() << "no LV2 instance of " << kCranzelLv2Uri;
        lv2_->Activate();
        block_ = std::make_unique<AudioBlock<float>>(maxBlock);
        return ::testing::AssertionSuccess();
    }

    // The next block of `input` (from `position`) through both; outputs appended.
    void Process(const Channels<float>& input, std::size_t position, int frames, const Setting* change) {
        auto changes = host::MakeHostObject<host::ParameterChanges>();
        if (change) {
            for (int p = 0; p < 5; ++p) {
                changes->Add(static_cast<Vst::ParamID>(p), frames / 2,
                             static_cast<double>(change->values[static_cast<std::size_t>(p)]) / 100.0);
                lv2_->Control(kSymbols[p]) = change->values[static_cast<std::size_t>(p)];
            }
            changes->Add(kBypassId, 0, change->bypassed ? 1.0 : 0.0);
            lv2_->Control("enabled") = change->bypassed ? 0.0f : 1.0f;
        }
        for (int c = 0; c < 2; ++c) {
            const auto from = input[static_cast<std::size_t>(c)].begin() + static_cast<std::ptrdiff_t>(position);
            std::copy_n(from, frames, block_->In(0, c).begin());
            std::copy_n(from, frames, lv2_->In(c).begin());
        }
        block_->data.numSamples = frames;
        block_->data.inputParameterChanges = changes.get();
        ASSERT_EQ(vst3_->Processor().process(block_->data), Steinberg::kResultOk);
        lv2_->Run(frames);
        for (int c = 0; c < 2; ++c) {
            auto& vst3Out = vst3Out_[static_cast<std::size_t>(c)];
            auto& lv2Out = lv2Out_[static_cast<std::size_t>(c)];
            vst3Out.insert(vst3Out.end(), block_->Out(0, c).begin(), block_->Out(0, c).begin() + frames);
            lv2Out.insert(lv2Out.end(), lv2_->Out(c).begin(), lv2_->Out(c).begin() + frames);
        }
    }

    // A whole signal in blocks of `blockSize`, the settings moving every few blocks.
    void RunSignal(const Channels<float>& input, int blockSize) {
        const std::size_t frames = input[0].size();
        std::size_t position = 0;
        for (int blockIndex = 0; position < frames; ++blockIndex) {
            const int n =
                static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(blockSize), frames - position));
            const Setting* change =
                blockIndex % kBlocksPerSetting == 0
                    ? &kSettings[static_cast<std::size_t>(blockIndex / kBlocksPerSetting) % std::size(kSettings)]
                    : nullptr;
            Process(input, position, n, change);
            if (HasFatalFailure()) return;
            position += static_cast<std::size_t>(n);
        }
    }

    // The same samples in both, and samples the effect made (neither silence nor the input).
    void ExpectSameOutputs(const Channels<float>* input = nullptr) {
        ASSERT_FALSE(lv2Out_[0].empty());
        EXPECT_TRUE(std::any_of(lv2Out_[0].begin(), lv2Out_[0].end(), [](float v) { return v != 0.0f; }));
        if (input) {
            const auto& in = (*input)[0];
            EXPECT_FALSE(std::equal(lv2Out_[0].begin(), lv2Out_[0].end(), in.begin()));
        }
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(SameSamples<float>(lv2Out_[static_cast<std::size_t>(c)], vst3Out_[static_cast<std::size_t>(c)]))
                << "channel " << c;
    }

    LilvHost lilv_;
    std::unique_ptr<PluginInstance> vst3_;
    std::unique_ptr<Lv2Instance> lv2_;
    std::unique_ptr<AudioBlock<float>> block_;
    Channels<float> vst3Out_{2}, lv2Out_{2};
};

struct RunCase {
    double sampleRate;
    int blockSize;
    int frames;
};

void PrintTo(const RunCase& run, std::ostream* out) {
    *out << run.sampleRate << " Hz, blocks of " << run.blockSize << ", " << run.frames << " frames";
}

class Lv2BitIdentity : public FormatPair, public ::testing::WithParamInterface<RunCase> {};

TEST_P(Lv2BitIdentity, SameSamplesAsTheVst3Module) {
    const RunCase run = GetParam();
    ASSERT_TRUE(Start(run.sampleRate, run.blockSize));
    const auto input = TestSignal<float>(2, run.frames, static_cast<uint32_t>(run.blockSize));
    RunSignal(input, run.blockSize);
    ASSERT_EQ(lv2Out_[0].size(), static_cast<std::size_t>(run.frames));
    ExpectSameOutputs(&input);
}

INSTANTIATE_TEST_SUITE_P(RatesAndBlocks, Lv2BitIdentity,
                         ::testing::Values(RunCase{44100, 1, 2000}, RunCase{44100, 64, 20000},
                                           RunCase{48000, 37, 12000}, RunCase{48000, 512, 40000},
                                           RunCase{88200, 300, 30000}, RunCase{96000, 4096, 90000},
                                           RunCase{22050, 1000, 25000}),
                         [](const auto& info) {
                             return std::to_string(static_cast<int>(info.param.sampleRate)) + "Hz_" +
                                    std::to_string(info.param.blockSize) + "frames";
                         });

// Deactivating, a new sample rate through the options interface and activating again
// give what a VST 3 host's stop, setupProcessing at the new rate and start give.
TEST_F(FormatPair, SampleRateChangeResetsAsSetupProcessingDoes) {
    constexpr int kBlock = 256;
    ASSERT_TRUE(Start(44100, kBlock));
    const auto input = TestSignal<float>(2, 16 * kBlock, 7);
    Channels<float> first{input[0], input[1]};
    for (auto& c : first) c.resize(8 * kBlock);
    RunSignal(first, kBlock);

    vst3_->Stop();
    ASSERT_TRUE(vst3_->Start(96000, kBlock, Vst::kSample32));
    lv2_->Deactivate();
    const auto* options = static_cast<const LV2_Options_Interface*>(
        lilv_instance_get_extension_data(lv2_->Instance(), LV2_OPTIONS__interface));
    ASSERT_TRUE(options && options->set);
    // The instance's own URIDs: the same map the host instantiated it with.
    const float rate = 96000.0f;
    const LV2_Options_Option change[] = {{LV2_OPTIONS_INSTANCE, 0, lv2_->Urid(LV2_PARAMETERS__sampleRate),
                                          sizeof(float), lv2_->Urid(LV2_ATOM__Float), &rate},
                                         {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    EXPECT_EQ(options->set(lilv_instance_get_handle(lv2_->Instance()), change), 0u);
    lv2_->Activate();
    Channels<float> second{input[0], input[1]};
    for (auto& c : second) c.erase(c.begin(), c.begin() + 8 * kBlock);
    RunSignal(second, kBlock);
    ExpectSameOutputs();
}

// With the enabled port at 0 the input passes through untouched (no latency to make
// up for), and the DSP stands still until the port is 1 again.
TEST_F(FormatPair, DisabledPassesTheInputThrough) {
    constexpr int kBlock = 128;
    ASSERT_TRUE(Start(48000, kBlock));
    lv2_->Control("enabled") = 0.0f;
    const auto input = TestSignal<float>(2, kBlock, 3);
    for (int c = 0; c < 2; ++c) std::copy(input[c].begin(), input[c].end(), lv2_->In(c).begin());
    lv2_->Run(kBlock);
    for (int c = 0; c < 2; ++c)
        EXPECT_TRUE(
            SameSamples<float>(std::span<const float>(lv2_->Out(c)).first(kBlock), input[static_cast<std::size_t>(c)]));
}

// A host that runs in place (each output on its input's buffer) gets the same samples
// as one with buffers of their own.
TEST_F(FormatPair, InPlaceBuffersGiveTheSameSamples) {
    constexpr int kBlock = 256;
    ASSERT_TRUE(Start(48000, kBlock));
    auto inPlace = Lv2Instance::Create(lilv_, 48000, kBlock);
    ASSERT_TRUE(inPlace);
    for (int c = 0; c < 2; ++c)
        lilv_instance_connect_port(inPlace->Instance(), static_cast<uint32_t>(2 + c), inPlace->In(c).data());
    inPlace->Activate();
    const auto input = TestSignal<float>(2, 8 * kBlock, 9);
    const Setting& crushed = kSettings[1];
    for (int p = 0; p < 5; ++p) {
        lv2_->Control(kSymbols[p]) = crushed.values[static_cast<std::size_t>(p)];
        inPlace->Control(kSymbols[p]) = crushed.values[static_cast<std::size_t>(p)];
    }
    for (int b = 0; b < 8; ++b) {
        for (int c = 0; c < 2; ++c) {
            std::copy_n(input[c].begin() + b * kBlock, kBlock, lv2_->In(c).begin());
            std::copy_n(input[c].begin() + b * kBlock, kBlock, inPlace->In(c).begin());
        }
        lv2_->Run(kBlock);
        inPlace->Run(kBlock);
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE(SameSamples<float>(inPlace->In(c), lv2_->Out(c))) << "block " << b << ", channel " << c;
    }
}

// run neither allocates nor needs anything it did not get at activation, whatever
// the controls do.
TEST_F(FormatPair, RunDoesNotAllocate) {
    constexpr int kBlock = 512;
    ASSERT_TRUE(Start(48000, kBlock));
    const auto input = TestSignal<float>(2, kBlock, 5);
    for (int c = 0; c < 2; ++c) std::copy(input[c].begin(), input[c].end(), lv2_->In(c).begin());
    lv2_->Run(kBlock);  // the first run may settle lazily created state elsewhere in the host
    AllocationScope scope;
    for (int i = 0; i < 16; ++i) {
        const Setting& setting = kSettings[static_cast<std::size_t>(i) % std::size(kSettings)];
        for (int p = 0; p < 5; ++p) lv2_->Control(kSymbols[p]) = setting.values[static_cast<std::size_t>(p)];
        lv2_->Control("enabled") = setting.bypassed ? 0.0f : 1.0f;
        lv2_->Run(i % 2 ? kBlock : kBlock / 3);
    }
    lv2_->Run(0);
    EXPECT_EQ(scope.Count(), 0u);
}

// A control port set outside its range is held to the range, as a VST 3 value is.
TEST_F(FormatPair, ControlsOutsideTheirRangeAreClamped) {
    constexpr int kBlock = 256;
    ASSERT_TRUE(Start(48000, kBlock));
    Setting loud{{100, 0, 0, 100, 100}, false};
    const auto input = TestSignal<float>(2, 4 * kBlock, 11);
    Process(input, 0, kBlock, &loud);
    lv2_->Control("volume") = 250.0f;
    lv2_->Control("mix") = -40.0f;
    auto changes = host::MakeHostObject<host::ParameterChanges>();
    changes->Add(4, 0, 1.0);
    changes->Add(3, 0, 0.0);
    for (int b = 1; b < 4; ++b) {
        for (int c = 0; c < 2; ++c) {
            std::copy_n(input[c].begin() + b * kBlock, kBlock, block_->In(0, c).begin());
            std::copy_n(input[c].begin() + b * kBlock, kBlock, lv2_->In(c).begin());
        }
        block_->data.numSamples = kBlock;
        block_->data.inputParameterChanges = b == 1 ? changes.get() : nullptr;
        ASSERT_EQ(vst3_->Processor().process(block_->data), Steinberg::kResultOk);
        lv2_->Run(kBlock);
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(SameSamples<float>(std::span<const float>(lv2_->Out(c)).first(kBlock),
                                           std::span<const float>(block_->Out(0, c)).first(kBlock)));
    }
}

}  // namespace
}  // namespace cranzel::test
