// The block processing driven through the processor core, with host buffers of
// 64-bit and 32-bit samples attached as the format binding attaches them.

#include <gtest/gtest.h>

#include <vector>

#include "effect_processor.h"
#include "effect_test_support.h"
#include "literal_crusher.h"

namespace cranzel::test {
namespace {

// The tests take these in turn by block index. A 4096-frame block laps the 4096-entry scope ring
// once, and a 5000-frame block passes its end and overwrites its own first 904 samples.
constexpr int kBlockSizes[] = {1, 64, 333, 512, 4096, 5000};

// The literal block over the same input, as the binding would have delivered it.
std::vector<std::vector<double>> LiteralBlock(literal::Dsp& literal, const TestParams& params,
                                              const std::vector<double>& left, const std::vector<double>& right) {
    // The literal keeps its smoothing, hold and gate state between calls, so call this exactly
    // once per block, after that block's parameter changes. right must be at least as long as
    // left, whose size sets the frame count.
    std::vector<std::vector<double>> out(2, std::vector<double>(left.size()));
    literal.Render(left.data(), right.data(), out[0].data(), out[1].data(), static_cast<int>(left.size()),
                   params.View());
    return out;
}

TEST(ProcessorBlock, SixtyFourBitHostBuffersMatchTheLiteralBlock) {
    ReferenceEffect p;
    literal::Dsp literal;
    SignalSource rng(21);
    p.SetSampleRate(48000.0);
    // ResetDsp takes the rate stored in the core, so the rate has to be set first. The literal
    // gets the same reset, or its gain coefficient would differ from the first frame.
    p.ResetDsp();
    literal.Reset(48000.0);
    for (int block = 0; block < 60; ++block) {
        // Changes fall on blocks 3, 10, 17 and so on to 59. As 7 and 6 share no factor, these nine
        // blocks cover every block size.
        if (block % 7 == 3) p.params.Set(rng.Pick(kNumParams), rng.Uniform(0.0, 100.0));
        const int n = kBlockSizes[block % std::size(kBlockSizes)];
        HostBus<double> in(2, n), out(2, n);
        rng.Fill(in.data[0], false);
        rng.Fill(in.data[1], false);
        ProcessHostBlock(p, in, out, n);
        const auto expected = LiteralBlock(literal, p.params, in.data[0], in.data[1]);
        ASSERT_TRUE(SameSamples(out.data[0], expected[0])) << "block " << block;
        ASSERT_TRUE(SameSamples(out.data[1], expected[1])) << "block " << block;
    }
    // Ten rounds of the six sizes make 100060 frames, which leaves the write position at 100060
    // mod 4096 = 1756. No one takes the peak during the run, so it is the maximum over all blocks.
    EXPECT_EQ(p.dsp.ScopeWritePos(), literal.scopeWritePos);
    EXPECT_EQ(p.dsp.ScopePeak(), literal.scopePeak);
}

TEST(ProcessorBlock, ThirtyTwoBitHostBuffersAreWidenedAndNarrowedAtTheBoundary) {
    ReferenceEffect p;
    literal::Dsp literal;
    SignalSource rng(22);
    for (int block = 0; block < 30; ++block) {
        const int n = kBlockSizes[block % std::size(kBlockSizes)];
        HostBus<float> in(2, n), out(2, n);
        std::vector<double> left(static_cast<std::size_t>(n)), right(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            const auto k = static_cast<std::size_t>(i);
            // Values beyond 1 exercise the output clamp: at mix 0.5, a held 1.2 gives about 0.6
            // wet plus 0.6 dry, which is cut to 1.
            in.data[0][k] = static_cast<float>(rng.Uniform(-1.2, 1.2));
            in.data[1][k] = static_cast<float>(rng.Uniform(-1.2, 1.2));
            left[k] = in.data[0][k];  // the double nearest each float, as RenderBlock sees it
            right[k] = in.data[1][k];
        }
        ProcessHostBlock(p, in, out, n);
        const auto expected = LiteralBlock(literal, p.params, left, right);
        // The literal stays in double up to this cast, so a match means the 32-bit path rounds
        // only once, on output.
        for (int c = 0; c < 2; ++c)
            for (std::size_t i = 0; i < expected[0].size(); ++i)
                ASSERT_TRUE(SameBits(out.data[c][i], static_cast<float>(expected[c][i])))
                    << "block " << block << " channel " << c << " frame " << i;
    }
}

TEST(ProcessorBlock, MonoInputFeedsBothOutputs) {
    ReferenceEffect p;
    literal::Dsp literal;
    SignalSource rng(23);
    // 100 maps to a 20 Hz gate. The smoothed rate is 0.04 after one frame and 0.07992 after two,
    // which passes the 0.05 threshold, so the gate works on nearly the whole run.
    p.params.Set(kParamGateRate, 100.0);
    for (int block = 0; block < 10; ++block) {
        HostBus<double> in(1, 512), out(2, 512);  // the host hands one input channel
        rng.Fill(in.data[0], false);
        ProcessHostBlock(p, in, out, 512, /*rightInputConnected=*/false);
        const auto expected = LiteralBlock(literal, p.params, in.data[0], in.data[0]);
        ASSERT_TRUE(SameSamples(out.data[0], expected[0]));
        ASSERT_TRUE(SameSamples(out.data[1], expected[1]));
        ASSERT_TRUE(SameSamples(out.data[0], out.data[1]));
    }
}

TEST(ProcessorBlock, ResetDspUsesTheCoreSampleRate) {
    ReferenceEffect p;
    EXPECT_EQ(p.dsp.Voice().sampleRate, 44100.0) << "until the host sets up processing";
    p.SetSampleRate(48000.0);
    p.ResetDsp();
    EXPECT_EQ(p.dsp.Voice().sampleRate, 48000.0);
    // This is exp(-2 pi / (48000 * 0.02)), that is exp(-2 pi / 960), compared exactly.
    EXPECT_EQ(p.dsp.VolumeCoef(), 0.9934763870659812);
}

TEST(ProcessorBlock, BypassPassesTheInputAndFreezesTheState) {
    ReferenceEffect p;
    HostBus<double> in(2, 256), out(2, 256);
    SignalSource rng(24);
    rng.Fill(in.data[0], false);
    rng.Fill(in.data[1], false);
    // A normal block first moves the state off its starting values (the write position becomes
    // 256), so a bypass that reset the state would be noticed too.
    ProcessHostBlock(p, in, out, 256);
    const CrusherVoice voice = p.dsp.Voice();
    const double gain = p.dsp.VolumeGain();
    const int32_t position = p.dsp.ScopeWritePos();
    const float peak = p.dsp.ScopePeak();

    p.SetBypassed(true);
    // out still holds the processed first block, so matching the input proves that bypass wrote
    // both channels.
    ProcessHostBlock(p, in, out, 256);
    EXPECT_EQ(out.data[0], in.data[0]);
    EXPECT_EQ(out.data[1], in.data[1]);
    EXPECT_TRUE(SameVoice(p.dsp.Voice(), voice));
    EXPECT_EQ(p.dsp.VolumeGain(), gain);
    EXPECT_EQ(p.dsp.ScopeWritePos(), position);
    EXPECT_EQ(p.dsp.ScopePeak(), peak);
}

}  // namespace
}  // namespace cranzel::test
