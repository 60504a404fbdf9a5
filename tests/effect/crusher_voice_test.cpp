// What the voice does, in the terms a listener or the block processing relies on.

#include "effect/crusher_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "effect_test_support.h"

namespace cranzel::test {
namespace {

// Runs the voice over a mono signal (both channels equal) and returns the left output.
std::vector<double> RunMono(CrusherVoice& v, std::vector<double> input) {
    // The copy is made first because ProcessInPlace overwrites both buffers. SameSamples then
    // compares the channels bit for bit, so each mono test also checks that left and right agree.
    std::vector<double> right = input;
    v.ProcessInPlace(input.data(), right.data(), static_cast<int>(input.size()));
    EXPECT_TRUE(SameSamples(input, right));
    return input;
}

// Feeds silence so that the smoothed controls glide towards their targets. The gate phase moves on
// as well, so tests that depend on where a gate cycle starts call Reset afterwards.
void Settle(CrusherVoice& v, int frames = 40000) {
    RunMono(v, std::vector<double>(static_cast<std::size_t>(frames), 0.0));
}

// Each smoothed value starts equal to its target, so a new voice has nothing to glide to until
// SetTargets changes something.
TEST(CrusherVoice, StartsFromTheConstructorState) {
    const CrusherVoice v;
    EXPECT_EQ(v.sampleRate, 44100.0);
    EXPECT_EQ(v.bitsTarget, 9.0f);
    EXPECT_EQ(v.bitsSmoothed, 9.0f);
    EXPECT_EQ(v.holdTarget, 21.0f);
    EXPECT_EQ(v.holdSmoothed, 21.0f);
    EXPECT_EQ(v.gateRateTarget, 0.0f);
    EXPECT_EQ(v.gateRateSmoothed, 0.0f);
    EXPECT_EQ(v.mixTarget, 0.5f);
    EXPECT_EQ(v.mixSmoothed, 0.5f);
    EXPECT_EQ(v.holdCounter, 0);
    EXPECT_EQ(v.heldLeft, 0.0);
    EXPECT_EQ(v.heldRight, 0.0);
    EXPECT_EQ(v.gatePhase, 0.0);
}

TEST(CrusherVoice, SinglePrecisionSmoothingStopsShortOfTheTargets) {
    CrusherVoice v;
    v.SetTargets(16.0f, 40.0f, 20.0f, 1.0f);
    Settle(v);
    EXPECT_EQ(v.bitsSmoothed, 15.999762f);
    EXPECT_EQ(v.holdSmoothed, 39.999046f);
    EXPECT_EQ(v.gateRateSmoothed, 19.999523f);
    EXPECT_EQ(v.mixSmoothed, 0.9999851f);

    // Another 1000 frames must leave bits and mix exactly where they were, which shows that the
    // values above are resting points and not a slow approach still under way.
    const CrusherVoice before = v;
    Settle(v, 1000);
    EXPECT_EQ(v.bitsSmoothed, before.bitsSmoothed);
    EXPECT_EQ(v.mixSmoothed, before.mixSmoothed);
}

TEST(CrusherVoice, ZeroOrFewerFramesChangeNothing) {
    for (int frames : {0, -1, -512}) {
        CrusherVoice v;
        // These targets all differ from the constructor's 9, 21, 0 and 0.5, so even one smoothing
        // step would show up in SameVoice.
        v.SetTargets(1.0f, 1.0f, 20.0f, 1.0f);
        const CrusherVoice before = v;
        double left = 0.75, right = -0.25;
        v.ProcessInPlace(&left, &right, frames);
        EXPECT_TRUE(SameVoice(v, before)) << frames;
        EXPECT_EQ(left, 0.75);
        EXPECT_EQ(right, -0.25);
    }
}

struct HoldCase {
    float holdSmoothed;
    int factor;
};

// Halves round up, so 2.5 holds for 3 frames. A result below 1 counts as 1, so 0.2 and -4 still
// take a new sample every frame.
TEST(CrusherVoice, HoldFactorIsTheRoundedSmoothedHold) {
    // Includes the settled value of Downsample 100: a staircase of 40-frame steps.
    const HoldCase cases[] = {{1.49f, 1}, {1.5f, 2}, {2.49f, 2}, {2.5f, 3}, {0.2f, 1}, {-4.0f, 1}, {39.999046f, 40}};
    std::vector<double> ramp(200);
    // Multiples of 1/1024 are exact at 16 bits, so quantising leaves them alone, and no two are
    // equal, so a wrong hold length cannot go unnoticed.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<double>(i + 1) / 1024.0;
    for (const HoldCase& c : cases) {
        CrusherVoice v = HeldVoice(16.0f, c.holdSmoothed, 0.0f, 1.0f);
        const std::vector<double> out = RunMono(v, ramp);
        // The expected index is the frame that began the current hold: with factor 3, frame 7 must
        // repeat ramp[6].
        for (std::size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], ramp[i - i % static_cast<std::size_t>(c.factor)]) << c.holdSmoothed << " frame " << i;
    }
}

TEST(CrusherVoice, HoldCounterComesBackIntoRangeWhenTheFactorDrops) {
    CrusherVoice v = HeldVoice(16.0f, 4.0f, 0.0f, 1.0f);
    v.holdCounter = 30;  // left over from a longer hold
    v.heldLeft = v.heldRight = 0.5;
    // The inputs are multiples of 1/8 and survive 16-bit quantising unchanged, so the output shows
    // only which sample is being held.
    const std::vector<double> out = RunMono(v, {0.125, 0.25, 0.375, 0.625, 0.75});
    // (30 + 1) mod 4 = 3, then 0: the third frame takes a fresh sample.
    EXPECT_EQ(out, (std::vector<double>{0.5, 0.5, 0.375, 0.375, 0.375}));
}

struct QuantiseCase {
    float bits;
    double in;
    double out;
};

TEST(CrusherVoice, QuantisesHeldSamplesToPowersOfTwoRoundingHalvesAway) {
    const QuantiseCase cases[] = {
        {1.0f, 0.3, 0.5},
        {1.0f, -0.2, 0.0},
        {1.0f, 0.25, 0.5},
        {1.0f, -0.25, -0.5},
        {1.0f, 0.75, 1.0},
        {1.0f, 0.7499, 0.5},
        {16.0f, 0.3, 19661.0 / 65536.0},
        {16.0f, 1.0 / 131072.0, 1.0 / 65536.0},
        {16.0f, -1.0 / 131072.0, -1.0 / 65536.0},
        {15.999762f, 0.3, 19661.0 / 65536.0},  // the settled bit depth of Resolution 100
        {8.5f, 0.3, 154.0 / 512.0},            // 8.5 rounds to 9 bits
    };
    for (const QuantiseCase& c : cases) {
        // A hold of one frame, no gate and full mix leave the quantiser as the only stage that
        // changes these inputs.
        CrusherVoice v = HeldVoice(c.bits, 1.0f, 0.0f, 1.0f);
        EXPECT_EQ(RunMono(v, {c.in})[0], c.out) << c.bits << " bits, " << c.in;
    }
}

TEST(CrusherVoice, ResolutionZeroSettlesOnTwoLevels) {
    CrusherVoice v;
    v.SetTargets(1.0f, 1.0f, 0.0f, 1.0f);
    // Depth and hold may rest slightly off 1, but both are rounded before use, so only the mix has
    // to be set by hand for the exact comparison below.
    Settle(v);
    v.mixSmoothed = 1.0f;  // the mix would stop just short of fully wet
    EXPECT_EQ(RunMono(v, {0.3, -0.2, 0.25, 0.8}), (std::vector<double>{0.5, 0.0, 0.5, 1.0}));
}

TEST(CrusherVoice, GateAt20HzSilencesTheSecondHalfOfEveryCycle) {
    CrusherVoice v = HeldVoice(16.0f, 1.0f, 0.0f, 1.0f);
    v.gateRateTarget = 20.0f;
    Settle(v);
    ASSERT_EQ(v.gateRateSmoothed, 19.999523f);
    // Reset puts the gate phase back to 0 and keeps the smoothed rate, so the output begins at the
    // start of an open half.
    v.Reset(48000.0);

    // 48000 / 19.999523 is about 2400.06 frames: runs of 1200 or 1201 frames.
    const std::vector<double> out = RunMono(v, std::vector<double>(10 * 2400, 0.5));
    ASSERT_EQ(out[0], 0.5);
    // A run is stored only when the value changes, so the one in progress at the end is left out.
    // The twentieth half cycle would end just past frame 24000.
    std::vector<int> runs;
    int length = 1;
    for (std::size_t i = 1; i < out.size(); ++i) {
        ASSERT_TRUE(out[i] == 0.5 || out[i] == 0.0) << out[i];
        if (out[i] == out[i - 1]) {
            ++length;
        } else {
            runs.push_back(length);
            length = 1;
        }
    }
    ASSERT_EQ(runs.size(), 19u);  // 10 open and 9 closed runs before the last one
    for (int run : runs) {
        EXPECT_GE(run, 1200);
        EXPECT_LE(run, 1201);
    }
}

struct GateRateCase {
    float rate;
    bool closes;
};

TEST(CrusherVoice, GateStaysOpenAtOrBelowFiftyMillihertz) {
    // At 100 frames per second a 0.06 Hz gate closes after about 833 frames.
    const GateRateCase cases[] = {{0.0f, false}, {0.05f, false}, {0.06f, true}};
    for (const GateRateCase& c : cases) {
        CrusherVoice v = HeldVoice(16.0f, 1.0f, c.rate, 1.0f, 100.0);
        const std::vector<double> out = RunMono(v, std::vector<double>(1000, 0.5));
        // The input is a constant 0.5 at full mix, so a zero in the output can only come from a
        // closed gate.
        const bool closed = std::count(out.begin(), out.end(), 0.0) > 0;
        EXPECT_EQ(closed, c.closes) << c.rate;
        EXPECT_EQ(v.gatePhase > 0.0, c.rate > 0.0f) << "an open gate still advances its phase";
    }
}

TEST(CrusherVoice, FullMixWithTheGateClosedLeavesATraceOfTheDrySignal) {
    CrusherVoice v = HeldVoice(16.0f, 1.0f, 0.0f, 0.5f);
    v.SetTargets(16.0f, 1.0f, 20.0f, 1.0f);
    Settle(v);
    ASSERT_EQ(v.mixSmoothed, 0.9999851f);
    v.Reset(48000.0);
    const std::vector<double> out = RunMono(v, std::vector<double>(2400, 0.5));
    const double dryWeight = static_cast<double>(1.0f - 0.9999851f);
    EXPECT_NEAR(dryWeight, 1.49e-5, 0.01e-5);
    // A cycle lasts about 2400 frames here, so frame 1500 falls in the closed half. Frame 100
    // falls in the open half, where the wet 0.5 is added to the dry part.
    EXPECT_EQ(out[1500], 0.5 * dryWeight);  // gate closed: only the dry part
    EXPECT_EQ(out[100], 0.9999851f * 0.5 + 0.5 * dryWeight);
}

TEST(CrusherVoice, NoMixPassesTheDryInputClipped) {
    CrusherVoice v;
    v.SetTargets(1.0f, 40.0f, 20.0f, 0.0f);
    // Floats lie closer together near zero, so a mix heading for 0 can keep shrinking for longer
    // than one nearing 1. The wet part must become too small to alter the exact results below.
    Settle(v, 100000);
    EXPECT_EQ(RunMono(v, {0.3, 1.5, -3.0, -0.7, 1.0, -1.0, 0.0}),
              (std::vector<double>{0.3, 1.0, -1.0, -0.7, 1.0, -1.0, 0.0}));
}

TEST(CrusherVoice, ClipsTheMixToPlusMinusOne) {
    CrusherVoice v = HeldVoice(16.0f, 1.0f, 0.0f, 1.0f);
    // All four inputs are exact at 16 bits, so any change is due to clipping. Values of exactly 1
    // and -1 pass unchanged.
    EXPECT_EQ(RunMono(v, {1.5, -3.0, 1.0, -1.0}), (std::vector<double>{1.0, -1.0, 1.0, -1.0}));
}

TEST(CrusherVoice, ResetTakesAFreshSampleAndOpensTheGate) {
    CrusherVoice v = HeldVoice(16.0f, 10.0f, 20.0f, 1.0f);
    v.holdCounter = 5;
    v.heldLeft = v.heldRight = 0.75;
    // Only the fraction counts: 0.7 lies in the second, silent half of a cycle.
    v.gatePhase = 12.7;  // closed
    v.Reset(96000.0);
    EXPECT_EQ(v.sampleRate, 96000.0);
    EXPECT_EQ(v.holdCounter, 0);
    EXPECT_EQ(v.heldLeft, 0.0);
    EXPECT_EQ(v.heldRight, 0.0);
    EXPECT_EQ(v.gatePhase, 0.0);
    EXPECT_EQ(v.holdSmoothed, 10.0f) << "controls carry on";
    // Both effects of Reset show here: a continued hold would not return the new sample, and a
    // closed gate would return 0.
    EXPECT_EQ(RunMono(v, {0.25})[0], 0.25);
}

TEST(CrusherVoice, StereoChannelsAreProcessedIndependently) {
    CrusherVoice v = HeldVoice(1.0f, 1.0f, 0.0f, 1.0f);
    // RunMono feeds equal channels, so this test calls the voice directly with different ones. At
    // 1 bit, -0.8 × 2 = -1.6 rounds to -2 and gives -1.
    double left[] = {0.3, -0.8};
    double right[] = {-0.3, 0.2};
    v.ProcessInPlace(left, right, 2);
    EXPECT_EQ(left[0], 0.5);
    EXPECT_EQ(left[1], -1.0);
    EXPECT_EQ(right[0], -0.5);
    EXPECT_EQ(right[1], 0.0);
}

}  // namespace
}  // namespace cranzel::test
