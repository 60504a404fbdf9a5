// The block processing's own behaviour: parameter mapping, output volume, scope
// ring and peak, reset.

#include "effect/cranzel_dsp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "effect_test_support.h"

namespace cranzel::test {
namespace {

// GoogleTest builds a new fixture for each test, so each starts with an untouched processor and
// default parameters. No sample rate is set unless a test calls Reset. Parameters are read when a
// block is rendered, so a change takes effect with the next one.
class Block : public ::testing::Test {
protected:
    // The left channel sets the frame count, so the right must be at least as long. Both outputs
    // are replaced on each call and hold only the latest block.
    void Render(const std::vector<double>& left, const std::vector<double>& right) {
        out0.assign(left.size(), 0.0);
        out1.assign(left.size(), 0.0);
        dsp.Render(left.data(), right.data(), out0.data(), out1.data(), static_cast<int>(left.size()), params.View());
    }
    void RenderConstant(double left, double right, int frames) {
        Render(std::vector<double>(static_cast<std::size_t>(frames), left),
               std::vector<double>(static_cast<std::size_t>(frames), right));
    }
    // Long enough for the controls and the gain to stop moving.
    void Settle(double left = 0.25, double right = 0.25) {
        // 40 blocks of 4096 are 163840 frames. Each block is one full lap of the scope ring, so
        // settling leaves the write position where it was and fills the ring with settled samples.
        for (int i = 0; i < 40; ++i) RenderConstant(left, right, 4096);
    }

    CranzelDsp dsp;
    TestParams params;
    std::vector<double> out0, out1;
};

// The first four numbers are knob positions in percent, the last four the targets expected in the
// voice.
struct MappingCase {
    double resolution, downsample, gateRate, mix;
    float bits, hold, rate, wet;
};

// Percentages map linearly: bits 1 to 16, hold 1 to 40, gate rate 0 to 20, mix 0 to 1. In the last
// row 25 percent gives 0.25 * 15 + 1 = 4.75 bits, and 75 percent gives 0.75 * 39 + 1 = 30.25 for
// the hold.
TEST_F(Block, ParametersMapToTheVoiceTargets) {
    const MappingCase cases[] = {
        {50, 50, 0, 50, 8.5f, 20.5f, 0.0f, 0.5f},  // the defaults
        {0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f},
        {100, 100, 100, 100, 16.0f, 40.0f, 20.0f, 1.0f},
        {25, 75, 10, 20, 4.75f, 30.25f, 2.0f, 0.2f},
    };
    for (const MappingCase& c : cases) {
        params.Set(kParamResolution, c.resolution);
        params.Set(kParamDownsample, c.downsample);
        params.Set(kParamGateRate, c.gateRate);
        params.Set(kParamMix, c.mix);
        // An empty block is enough to pass the targets on, and it leaves the smoothed values
        // alone, so the rows do not disturb one another.
        RenderConstant(0.0, 0.0, 0);
        EXPECT_EQ(dsp.Voice().bitsTarget, c.bits);
        EXPECT_EQ(dsp.Voice().holdTarget, c.hold);
        EXPECT_EQ(dsp.Voice().gateRateTarget, c.rate);
        EXPECT_EQ(dsp.Voice().mixTarget, c.wet);
    }
}

TEST_F(Block, ZeroFramesChangeOnlyTheTargets) {
    // Moves gain, ring and peak away from their initial values, so that a block which wrongly
    // reset them would be noticed.
    RenderConstant(0.5, -0.5, 300);
    params.Set(kParamResolution, 0.0);
    params.Set(kParamGateRate, 100.0);
    params.Set(kParamVolume, 0.0);

    CrusherVoice expected = dsp.Voice();
    // Only resolution and gate rate were changed among the voice's controls, so hold and mix keep
    // their default targets 20.5 and 0.5. The volume is no part of the voice, and its change must
    // not show until a frame is rendered.
    expected.SetTargets(1.0f, 20.5f, 20.0f, 0.5f);
    const double gain = dsp.VolumeGain();
    const int32_t position = dsp.ScopeWritePos();
    const float peak = dsp.ScopePeak();
    const float entry = dsp.ScopeEntry(position - 1);

    // The buffers hold one real sample each, so touching a frame despite the count of 0 would
    // change a sentinel.
    double in = 0.3, sentinel0 = 7.0, sentinel1 = 8.0;
    dsp.Render(&in, &in, &sentinel0, &sentinel1, 0, params.View());
    EXPECT_TRUE(SameVoice(dsp.Voice(), expected));
    EXPECT_EQ(dsp.VolumeGain(), gain);
    EXPECT_EQ(dsp.ScopeWritePos(), position);
    EXPECT_EQ(dsp.ScopePeak(), peak);
    EXPECT_EQ(dsp.ScopeEntry(position - 1), entry);
    EXPECT_EQ(sentinel0, 7.0);
    EXPECT_EQ(sentinel1, 8.0);
}

TEST_F(Block, ANewInstanceFadesInAndGlidesTowardTheDefaults) {
    // This is the coefficient before any Reset. It is smaller than the one Reset gives for 44100
    // Hz, so the first fade is quicker although the voice already reports that rate.
    EXPECT_EQ(dsp.VolumeCoef(), 0.9741597847140443);
    EXPECT_EQ(dsp.VolumeCoef(), std::exp(-2.0 * std::numbers::pi / 240.0));
    EXPECT_EQ(dsp.VolumeCoefComplement(), 1.0 - 0.9741597847140443);
    EXPECT_EQ(dsp.VolumeGain(), 0.0);
    EXPECT_EQ(dsp.Voice().sampleRate, 44100.0);

    double previousGain = 0.0;
    // Upper limits for the first frame; afterwards each frame is compared with the one before it.
    float previousBits = 9.0f, previousHold = 21.0f;
    // 300 frames are few enough for strict comparisons: the gain is then about 0.9996, still below
    // 1, and the bits have covered less than half of their way to 8.5.
    for (int frame = 0; frame < 300; ++frame) {
        RenderConstant(0.5, 0.5, 1);
        if (frame == 0) {
            EXPECT_EQ(dsp.VolumeGain(), dsp.VolumeCoefComplement());  // gain target 1 from 0
        }
        EXPECT_GT(dsp.VolumeGain(), previousGain);
        EXPECT_LT(dsp.VolumeGain(), 1.0);
        EXPECT_LT(dsp.Voice().bitsSmoothed, previousBits);
        EXPECT_GT(dsp.Voice().bitsSmoothed, 8.5f);
        EXPECT_LT(dsp.Voice().holdSmoothed, previousHold);
        EXPECT_GT(dsp.Voice().holdSmoothed, 20.5f);
        previousGain = dsp.VolumeGain();
        previousBits = dsp.Voice().bitsSmoothed;
        previousHold = dsp.Voice().holdSmoothed;
    }
}

struct CoefficientCase {
    double sampleRate;
    double coef;
};

TEST_F(Block, ResetTunesTheVolumeSmootherToTheSampleRate) {
    // Both values equal exp(-2 * pi * 50 / rate): 48000 Hz gives exp(-2 * pi / 960), or about
    // 0.99348. A lower rate gives a smaller coefficient, so the fade takes the same time in
    // seconds.
    const CoefficientCase cases[] = {{48000.0, 0.9934763870659812}, {44100.0, 0.9929015212007221}};
    for (const CoefficientCase& c : cases) {
        dsp.Reset(c.sampleRate);
        EXPECT_EQ(dsp.VolumeCoef(), c.coef) << c.sampleRate;
        EXPECT_EQ(dsp.VolumeCoefComplement(), 1.0 - c.coef) << c.sampleRate;
        EXPECT_EQ(dsp.Voice().sampleRate, c.sampleRate);
    }
}

TEST_F(Block, SampleRateChangeMovesTheCoefficientNotTheGain) {
    dsp.Reset(48000.0);
    params.Set(kParamGateRate, 50.0);
    // 100 frames bring the gain to about 0.48, the middle of the fade, where both a jump to 1 and
    // a restart from 0 would be seen.
    RenderConstant(0.5, -0.5, 100);
    const double gain = dsp.VolumeGain();
    const CrusherVoice voice = dsp.Voice();
    const int32_t position = dsp.ScopeWritePos();
    const float peak = dsp.ScopePeak();
    ASSERT_GT(gain, 0.0);
    ASSERT_LT(gain, 1.0);

    dsp.Reset(96000.0);
    EXPECT_EQ(dsp.VolumeGain(), gain);
    EXPECT_NE(dsp.VolumeCoef(), 0.9934763870659812);
    EXPECT_EQ(dsp.ScopeWritePos(), position);
    EXPECT_EQ(dsp.ScopePeak(), peak);
    // The reset clears what belongs to the running signal, namely the hold counter, the held
    // sample and the gate phase. The smoothed controls survive, so the knobs do not glide again
    // from their starting values.
    EXPECT_EQ(dsp.Voice().holdCounter, 0);
    EXPECT_EQ(dsp.Voice().heldLeft, 0.0);
    EXPECT_EQ(dsp.Voice().gatePhase, 0.0);
    EXPECT_EQ(dsp.Voice().bitsSmoothed, voice.bitsSmoothed);
    EXPECT_EQ(dsp.Voice().gateRateSmoothed, voice.gateRateSmoothed);

    RenderConstant(0.5, -0.5, 1);
    EXPECT_GT(dsp.VolumeGain(), gain) << "the fade carries on from where it was";
    EXPECT_LT(dsp.VolumeGain(), 1.0);
}

TEST_F(Block, VolumeZeroFlushesTheGainToExactZero) {
    // Starts from full gain, so the zero below is the end of a decay and not the initial state.
    Settle(0.5, -0.5);
    params.Set(kParamVolume, 0.0);
    Settle(0.5, -0.5);
    EXPECT_EQ(std::bit_cast<uint64_t>(dsp.VolumeGain()), 0u) << "+0.0, not a subnormal";
    (void)dsp.TakeScopePeak();

    // Exactly one lap of the ring, so all the entries from the audible part are overwritten before
    // they are checked.
    RenderConstant(0.5, -0.5, 4096);
    // The comparison also accepts -0.0, which a negative sample times a zero gain produces.
    EXPECT_TRUE(std::all_of(out0.begin(), out0.end(), [](double x) { return x == 0.0; }));
    EXPECT_TRUE(std::all_of(out1.begin(), out1.end(), [](double x) { return x == 0.0; }));
    for (int i = 0; i < CranzelDsp::kScopeRingSize; ++i) ASSERT_EQ(dsp.ScopeEntry(i), 0.0f) << i;
    EXPECT_EQ(dsp.ScopePeak(), 0.0f) << "a silent block does not raise the peak";
}

TEST_F(Block, ScopePositionWrapsAroundTheRing) {
    RenderConstant(0.1, 0.1, 4000);
    EXPECT_EQ(dsp.ScopeWritePos(), 4000);
    RenderConstant(0.1, 0.1, 5000);
    // 4000 + 5000 = 9000, and two laps of 4096 leave 808. The block is longer than the ring, so it
    // wraps twice.
    EXPECT_EQ(dsp.ScopeWritePos(), 808);
    RenderConstant(0.1, 0.1, 4096);
    EXPECT_EQ(dsp.ScopeWritePos(), 808);
}

TEST_F(Block, RingEntriesAreTheMeanOfThePostVolumeChannels) {
    // With the mix at 0 the dry input comes through, so the expected entries follow from the input
    // and the volume alone.
    params.Set(kParamMix, 0.0);
    Settle();
    RenderConstant(1.0, 0.0, 16);
    // The mask wraps positions before the start of the ring to its end: -1 becomes 4095. The 16
    // newest entries are the block just rendered.
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(dsp.ScopeEntry((dsp.ScopeWritePos() - i) & 4095), 0.5f);
    RenderConstant(0.25, 0.75, 16);
    for (int i = 1; i <= 16; ++i) EXPECT_EQ(dsp.ScopeEntry((dsp.ScopeWritePos() - i) & 4095), 0.5f);

    params.Set(kParamVolume, 50.0);
    Settle(1.0, 0.0);
    // The right channel is silent, so the mean is half the left output: about 0.5 after the
    // volume, giving an entry near 0.25.
    EXPECT_EQ(dsp.ScopeEntry((dsp.ScopeWritePos() - 1) & 4095), static_cast<float>(out0.back() * 0.5));
    EXPECT_NEAR(out0.back(), 0.5, 1e-9) << "the ring records after the volume";
}

TEST_F(Block, PeakIsTheLargestPostVolumeSampleAndOnlyRises) {
    params.Set(kParamMix, 0.0);
    params.Set(kParamVolume, 80.0);
    Settle(0.1, 0.1);
    (void)dsp.TakeScopePeak();

    std::vector<double> left(512, 0.1), right(512, -0.2);
    // The loudest sample is negative, on the right and in the middle of the block, so the peak
    // must use absolute values, both channels and all frames. After the volume it is 0.9 * 0.8 =
    // 0.72 against 0.56 for the one on the left.
    right[37] = -0.9;
    left[400] = 0.7;
    Render(left, right);
    EXPECT_NEAR(out1[37], -0.72, 1e-9);
    // Taken from the real output rather than written as 0.72, since the settled gain may differ
    // from 0.8 in its last bits and the peak is compared exactly.
    const float loud = static_cast<float>(std::fabs(out1[37]));
    EXPECT_EQ(dsp.ScopePeak(), loud);

    RenderConstant(0.3, -0.3, 512);  // a quieter block
    EXPECT_EQ(dsp.ScopePeak(), loud);
    EXPECT_EQ(dsp.TakeScopePeak(), loud);
    EXPECT_EQ(dsp.TakeScopePeak(), 0.0f) << "taken once";
    RenderConstant(0.3, -0.3, 512);
    // All samples of this block have the same magnitude, so the last one stands for the peak,
    // about 0.24. The earlier 0.72 must be gone.
    EXPECT_EQ(dsp.TakeScopePeak(), static_cast<float>(std::fabs(out1.back())));
}

}  // namespace
}  // namespace cranzel::test
