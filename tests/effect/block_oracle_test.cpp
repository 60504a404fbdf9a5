// The shipped block processing against the literal one, bit for bit: outputs, the
// voice, the volume smoother, the whole scope ring, its position and the peak,
// after every block of random parameter sweeps, block sizes, sample rates, resets,
// peak takes and buffer layouts (separate, in place, mono).

#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "effect/cranzel_dsp.h"
#include "effect_test_support.h"
#include "literal_crusher.h"

namespace cranzel::test {
namespace {

// Zero tests the empty block, 511 and 512 a common host size and its neighbour, and 4096 exactly
// one lap of the scope ring. 4097 and 5000 overwrite entries written earlier in the same block.
constexpr int kBlockSizes[] = {0, 1, 2, 7, 33, 64, 511, 512, 1000, 4096, 4097, 5000};
constexpr double kSampleRates[] = {44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 8000.0};

::testing::AssertionResult SameDsp(const CranzelDsp& shipped, const literal::Dsp& literal) {
    // Stops at the first difference, starting with the voice because its output feeds the volume
    // stage and the scope. The comparison is by bits, so 0.0 and -0.0 count as different although
    // == would accept them.
    if (auto r = SameVoice(shipped.Voice(), literal.voice); !r) return r;
    if (!SameBits(shipped.VolumeCoef(), literal.volumeCoef) ||
        !SameBits(shipped.VolumeCoefComplement(), literal.volumeCoefComplement))
        return ::testing::AssertionFailure() << "volume coefficients differ";
    if (!SameBits(shipped.VolumeGain(), literal.volumeGain))
        return ::testing::AssertionFailure()
               << "volumeGain " << Hex(shipped.VolumeGain()) << " vs " << Hex(literal.volumeGain);
    if (shipped.ScopeWritePos() != literal.scopeWritePos)
        return ::testing::AssertionFailure()
               << "scopeWritePos " << shipped.ScopeWritePos() << " vs " << literal.scopeWritePos;
    // The whole ring is compared, not just the newest entries, so a stray write far from the write
    // position is found too.
    for (int i = 0; i < CranzelDsp::kScopeRingSize; ++i)
        if (!SameBits(shipped.ScopeEntry(i), literal.scopeRing[static_cast<std::size_t>(i)]))
            return ::testing::AssertionFailure() << "scopeRing[" << i << "]";
    if (!SameBits(shipped.ScopePeak(), literal.scopePeak))
        return ::testing::AssertionFailure() << "scopePeak " << shipped.ScopePeak() << " vs " << literal.scopePeak;
    return ::testing::AssertionSuccess();
}

// The enumerators keep their default values 0 to 2, because the random sweep casts a drawn number
// to this type.
enum class Layout { kSeparate, kInPlace, kMono };

// Both implementations over the same input in the same buffer layout.
::testing::AssertionResult RenderBoth(CranzelDsp& shipped, literal::Dsp& literal, const TestParams& params,
                                      const std::vector<double>& in0, const std::vector<double>& in1, Layout layout) {
    // The frame count comes from the first channel alone, so the second must hold at least as many
    // samples.
    const int n = static_cast<int>(in0.size());
    struct Buffers {
        std::vector<double> in0, in1, out0, out1;
    };
    // The outputs start at 9.0, so a sample that one implementation writes and the other skips
    // shows up as a difference. The second set is copied before either run, since in-place
    // processing overwrites its input.
    Buffers a{in0, in1, std::vector<double>(in0.size(), 9.0), std::vector<double>(in0.size(), 9.0)};
    Buffers b = a;
    // Turns the layout into four pointers and hands them to either implementation, so both are
    // certain to see the same aliasing.
    auto render = [&](Buffers& x, auto&& fn) {
        switch (layout) {
            case Layout::kSeparate: fn(x.in0.data(), x.in1.data(), x.out0.data(), x.out1.data()); break;
            case Layout::kInPlace:  // a host that hands the input buffers back as outputs
                fn(x.in0.data(), x.in1.data(), x.in0.data(), x.in1.data());
                // The results now lie in the input buffers. Copying them to the outputs lets one
                // comparison below serve all three layouts.
                x.out0 = x.in0;
                x.out1 = x.in1;
                break;
            // The first input is passed for both channels and the second is ignored.
            case Layout::kMono: fn(x.in0.data(), x.in0.data(), x.out0.data(), x.out1.data()); break;
        }
    };
    render(a, [&](const double* i0, const double* ir, double* o0, double* o1) {
        shipped.Render(i0, ir, o0, o1, n, params.View());
    });
    render(b, [&](const double* i0, const double* ir, double* o0, double* o1) {
        literal.Render(i0, ir, o0, o1, n, params.View());
    });
    if (auto r = SameSamples(a.out0, b.out0); !r) return r << " (output 0)";
    if (auto r = SameSamples(a.out1, b.out1); !r) return r << " (output 1)";
    return SameDsp(shipped, literal);
}

// Gives the exact ends of the range two cases out of five, since a uniform draw would hardly ever
// hit 0 or 100.
double RandomPercent(SignalSource& rng) {
    switch (rng.Pick(5)) {
        case 0: return 0.0;
        case 1: return 100.0;
        default: return rng.Uniform(0.0, 100.0);
    }
}

TEST(BlockOracle, StartsFromTheSameState) {
    CranzelDsp shipped;
    literal::Dsp literal;
    EXPECT_TRUE(SameDsp(shipped, literal));
}

TEST(BlockOracle, RandomSweepsJumpsResetsAndTakes) {
    SignalSource rng(0xB10C);
    int settledGainBlocks = 0;
    for (int run = 0; run < 40; ++run) {
        CranzelDsp shipped;
        literal::Dsp literal;
        TestParams params;
        // Runs 3, 7, 11 and so on, ten of the forty, use the hostile signal; the others get
        // ordinary input.
        const bool hostile = run % 4 == 3;
        for (int block = 0; block < 40; ++block) {
            // Draws 4 to 7 change nothing, so about half the blocks continue with the previous
            // settings and the smoothers get time to settle.
            switch (rng.Pick(8)) {
                case 0: params.Set(rng.Pick(kNumParams), RandomPercent(rng)); break;  // one knob jumps
                case 1:
                    for (int p = 0; p < kNumParams; ++p) params.Set(p, RandomPercent(rng));
                    break;
                case 2: {
                    const double rate = kSampleRates[rng.Pick(std::size(kSampleRates))];
                    shipped.Reset(rate);
                    literal.Reset(rate);
                    break;
                }
                // Taking the peak also clears it, so it must be taken from both sides or their
                // later peaks would no longer match.
                case 3: ASSERT_TRUE(SameBits(shipped.TakeScopePeak(), literal.TakePeak())); break;
                default: break;
            }
            // Works out one smoothing step by hand: target times complement, plus coefficient
            // times gain. If the result has the same bits as the gain, the volume has stopped
            // moving. This has to come after the parameter change and before rendering, to
            // describe the state in which the block starts.
            const double drive = params[kParamVolume].GetValue() / 100.0 * literal.volumeCoefComplement;
            settledGainBlocks += SameBits(drive + literal.volumeCoef * literal.volumeGain, literal.volumeGain);

            const std::size_t n = static_cast<std::size_t>(kBlockSizes[rng.Pick(std::size(kBlockSizes))]);
            std::vector<double> in0(n), in1(n);
            rng.Fill(in0, hostile);
            rng.Fill(in1, hostile);
            const Layout layout = static_cast<Layout>(rng.Pick(3));
            // The assertion ends the test at the first mismatch, because state carries over and
            // later blocks would only repeat the same failure.
            ASSERT_TRUE(RenderBoth(shipped, literal, params, in0, in1, layout))
                << "run " << run << ", block " << block << ", " << n << " frames";
        }
    }
    // Without this count the sweep could pass while hardly ever starting a block with a settled
    // gain.
    EXPECT_GT(settledGainBlocks, 20);  // the fixed-gain path was compared too
}

TEST(BlockOracle, LongRunsAtDefaultAndBusySettings) {
    // Long enough for every smoother to settle, then on at 512-frame blocks.
    SignalSource rng(11);
    // Each setting gets fresh instances and 200 blocks of 512, or 102400 frames: a little over two
    // seconds at 48000 Hz.
    for (const bool busy : {false, true}) {
        CranzelDsp shipped;
        literal::Dsp literal;
        shipped.Reset(48000.0);
        literal.Reset(48000.0);
        TestParams params;
        if (busy) {
            params.Set(kParamResolution, 100.0);
            params.Set(kParamDownsample, 100.0);
            params.Set(kParamGateRate, 100.0);
            params.Set(kParamMix, 100.0);
        }
        for (int block = 0; block < 200; ++block) {
            std::vector<double> in0(512), in1(512);
            rng.Fill(in0, false);
            rng.Fill(in1, false);
            ASSERT_TRUE(RenderBoth(shipped, literal, params, in0, in1, Layout::kSeparate))
                << (busy ? "busy" : "default") << " block " << block;
        }
    }
}

// One step at volume 0 multiplies the gain by about 0.974. Ordinary rounding would hold it at a
// few of the smallest subnormal units, where the product rounds back to itself, so reaching zero
// takes a flush and not just more blocks.
TEST(BlockOracle, VolumeZeroDecaysThroughSubnormalsToZero) {
    CranzelDsp shipped;
    literal::Dsp literal;
    TestParams params;
    std::vector<double> in(4096, 0.5);
    // The gain must first rise from 0, or there would be no decay to follow.
    for (int block = 0; block < 4; ++block) ASSERT_TRUE(RenderBoth(shipped, literal, params, in, in, Layout::kMono));
    params.Set(kParamVolume, 0.0);
    for (int block = 0; block < 40; ++block) ASSERT_TRUE(RenderBoth(shipped, literal, params, in, in, Layout::kMono));
    EXPECT_EQ(std::bit_cast<uint64_t>(shipped.VolumeGain()), 0u);
}

}  // namespace
}  // namespace cranzel::test
