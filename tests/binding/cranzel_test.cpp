// The plug-in class as the factory makes it, and its audio through the whole
// process call against its own RenderBlock called directly.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vst3/vst3_cranzel.h"
#include "host_fixtures.h"
#include "parameter_changes.h"
#include "session.h"
#include "vst3/entry/create_instance.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultOk;

Steinberg::IPtr<Cranzel> MakeCranzel() { return Steinberg::owned(new Cranzel()); }

// Counts references to show that the hook hands over exactly one, which the caller has to release.
TEST(CranzelClass, TheCreateHookHandsOutOneReferenceToTheProcessor) {
    Steinberg::FUnknown* created = CreateCranzelInstance(nullptr);
    ASSERT_NE(created, nullptr);
    void* processor = nullptr;
    ASSERT_EQ(created->queryInterface(Vst::IAudioProcessor::iid, &processor), kResultOk);
    EXPECT_EQ(processor, static_cast<void*>(created));  // the hook's FUnknown is the processor interface
    // queryInterface added a reference of its own. Once it is given back, the last release must
    // return 0; any other count would mean the hook kept or leaked one.
    static_cast<Vst::IAudioProcessor*>(processor)->release();
    EXPECT_EQ(created->release(), 0u);
}

// initialize is not called here, so parameters, preset and editor size must all be in place once
// the constructor is done.
TEST(CranzelClass, ANewInstanceHasItsParametersAndTheDefaultPreset) {
    auto plug = MakeCranzel();
    struct Expected {
        const char* name;
        double defaultValue;
        const char* display;
    };
    const Expected expected[] = {
        {"Resolution", 50.0, "50.00"}, {"Downsample", 50.0, "50.00"}, {"Gate Rate", 0.0, "0.00"},
        {"Mix", 50.0, "50.00"},        {"Volume", 100.0, "100.0"},
    };
    ASSERT_EQ(plug->NParams(), 5);
    for (int i = 0; i < 5; ++i) {
        const IParam& param = *plug->GetParam(i);
        SCOPED_TRACE(param.Name());
        EXPECT_STREQ(param.Name(), expected[i].name);
        EXPECT_STREQ(param.Label(), "%");
        EXPECT_EQ(param.MinValue(), 0.0);
        EXPECT_EQ(param.MaxValue(), 100.0);
        EXPECT_EQ(param.GetValue(), expected[i].defaultValue);
        EXPECT_EQ(param.FormatDisplay(param.GetNormalized()), expected[i].display);
    }
    ASSERT_EQ(plug->NPresets(), 1);
    EXPECT_TRUE(plug->GetPreset(0).initialized);
    EXPECT_STREQ(plug->GetPreset(0).name, "Default");
    // Five parameters stored as doubles of 8 bytes each make 40 bytes.
    EXPECT_EQ(plug->GetPreset(0).chunk.Size(), 40);
    EXPECT_EQ(plug->EditorWidth(), 1024);
    EXPECT_EQ(plug->EditorHeight(), 627);
}

TEST(CranzelClass, NoKeyIsHandled) {
    auto plug = MakeCranzel();
    KeyPress space;
    space.vk = 32;
    space.utf8[0] = ' ';
    KeyPress a;
    a.vk = 65;
    a.utf8[0] = 'a';
    for (const KeyPress& key : {space, a}) {
        EXPECT_FALSE(plug->HandleEditorKeyDown(key));
        EXPECT_FALSE(plug->HandleEditorKeyUp(key));
    }
}

// The volume coefficient depends on the sample rate, which makes it a sign that the rate has
// reached the DSP.
TEST(CranzelClass, SettingUpProcessingRetunesTheDspToTheSampleRate) {
    auto plug = MakeCranzel();
    const double before = plug->Dsp().VolumeCoef();
    SessionSetup session;
    session.sampleRate = 96000.0;
    StartProcessing(*plug, session);
    // A separate DSP reset to the same rate does the same arithmetic, so the two must be exactly
    // equal. The inequality check rules out that the coefficient was already right before the
    // setup.
    CranzelDsp reference;
    reference.Reset(96000.0);
    EXPECT_NE(plug->Dsp().VolumeCoef(), before);
    EXPECT_EQ(plug->Dsp().VolumeCoef(), reference.VolumeCoef());
}

// ---- The whole process call against RenderBlock alone --------------------------------

constexpr int kFrames = 256;
// Block 0 runs on the defaults, block 1 brings the changes, and blocks 2 and 3 show that the state
// carried on from them stays equal too.
constexpr int kBlocks = 4;

// Each channel has its own frequency and phase, so swapped channels would show. The peak cannot
// exceed 0.9.
double Signal(int channel, int frame) {
    return 0.8 * std::sin(0.013 * frame * (channel + 1)) + 0.1 * std::sin(1.7 * frame + channel);
}

// The parameter changes of block `block`: the host moves Mix and Gate Rate in the second.
void BlockChanges(int block, host::ParameterChanges& changes) {
    // One object serves all the blocks; without clearing, the changes of block 1 would be sent
    // again in blocks 2 and 3.
    changes.Clear();
    if (block == 1) {
        // The offsets 17 and 40 lie inside the block, while the direct path sets everything before
        // rendering. The results can match only if process applies the changes from the start of
        // the block.
        changes.Add(kParamMix, 17, 0.8);
        changes.Add(kParamGateRate, 40, 0.3);
        changes.Add(kParamResolution, 0, 0.25);
    }
}

void ApplyDirectly(int block, Cranzel& plug) {
    if (block != 1) return;
    for (auto [index, value] : {std::pair{kParamMix, 0.8}, {kParamGateRate, 0.3}, {kParamResolution, 0.25}})
        plug.GetParam(index)->SetValue(plug.GetParam(index)->FromNormalized(value));
}

// Compares bit patterns because == would let -0.0 pass for 0.0. The loop runs over a, so b must be
// at least as long. For float the direct result is narrowed first, as it has to be on its way into
// a 32-bit buffer.
template <typename T>
::testing::AssertionResult SameBits(const std::vector<T>& a, const std::vector<double>& b) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const T expected = static_cast<T>(b[i]);
        if (std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(a[i]) !=
            std::bit_cast<std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>>(expected))
            return ::testing::AssertionFailure() << "frame " << i << ": " << a[i] << " vs " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Runs two instances side by side on the same signal, one through process and one through
// RenderBlock, and compares them after each block.
template <typename T>
void ExpectProcessEqualsRenderBlock(int hostInputChannels) {
    auto viaProcess = MakeCranzel();
    SessionSetup session;
    session.sampleSize = sizeof(T) == 8 ? Vst::kSample64 : Vst::kSample32;
    session.sampleRate = 44100.0;
    StartProcessing(*viaProcess, session);

    // This instance never sees process. initialize and setupProcessing still have to run, so that
    // its DSP is tuned to the same 44100 Hz.
    auto direct = MakeCranzel();
    ASSERT_EQ(direct->initialize(nullptr), kResultOk);
    Vst::ProcessSetup setup{Vst::kRealtime, session.sampleSize, 512, 44100.0};
    ASSERT_EQ(direct->setupProcessing(setup), kResultOk);
    // RenderBlock is given plain pointers and cannot tell that the host has one channel, so the
    // second input is marked as unconnected by hand.
    if (hostInputChannels == 1) direct->ConnectChannels(kBusInput, 1, 1, false);

    auto changes = host::MakeHostObject<host::ParameterChanges>();
    for (int block = 0; block < kBlocks; ++block) {
        SCOPED_TRACE("block " + std::to_string(block));
        AudioBlock<T> host({hostInputChannels}, {2}, kFrames);
        // With a mono host the second channel stays at zero, as the loop below fills only the
        // channels the host has.
        std::vector<std::vector<double>> in(2, std::vector<double>(kFrames, 0.0));
        for (int c = 0; c < hostInputChannels; ++c)
            for (int i = 0; i < kFrames; ++i) {
                // The frame count runs on across blocks, 256 to 511 in block 1, so the signal has
                // no jump at the borders.
                const int frame = block * kFrames + i;
                host.in.Channel(0, c)[static_cast<std::size_t>(i)] = static_cast<T>(Signal(c, frame));
                // The direct path reads exactly what the host's samples are in double precision.
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                    static_cast<double>(static_cast<T>(Signal(c, frame)));
            }
        BlockChanges(block, *changes);
        host.data.inputParameterChanges = changes.get();
        ASSERT_EQ(viaProcess->process(host.data), kResultOk);

        // Must come before RenderBlock, which then uses the new values for the whole block.
        ApplyDirectly(block, *direct);
        std::vector<std::vector<double>> out(2, std::vector<double>(kFrames, 0.0));
        Sample* inputs[2] = {in[0].data(), in[1].data()};
        Sample* outputs[2] = {out[0].data(), out[1].data()};
        direct->RenderBlock(inputs, outputs, kFrames);

        // Two silent outputs would also be equal, so this makes sure there is something to
        // compare.
        ASSERT_TRUE(std::any_of(out[0].begin(), out[0].end(), [](double x) { return x != 0.0; }));
        EXPECT_TRUE(SameBits(host.out.Channel(0, 0), out[0]));
        EXPECT_TRUE(SameBits(host.out.Channel(0, 1), out[1]));
        if (hostInputChannels == 1) {
            EXPECT_EQ(host.out.Channel(0, 0), host.out.Channel(0, 1));
        }
    }
}

TEST(CranzelAudio, Process64BitIsRenderBlockBitForBit) { ExpectProcessEqualsRenderBlock<double>(2); }

TEST(CranzelAudio, Process32BitIsRenderBlockOnTheWidenedInputBitForBit) { ExpectProcessEqualsRenderBlock<float>(2); }

TEST(CranzelAudio, AMonoInputFeedsBothOutputs) {
    ExpectProcessEqualsRenderBlock<float>(1);
    ExpectProcessEqualsRenderBlock<double>(1);
}

}  // namespace
}  // namespace cranzel::test
