// The shipped voice against the literal recipe, sample for sample and field for
// field, bit for bit: random states (reachable and not), targets that jump, block
// sizes from 0 to past 4096, sample rates, resets and long settled stretches.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "effect/crusher_voice.h"
#include "effect_test_support.h"
#include "literal_crusher.h"

namespace cranzel::test {
namespace {

constexpr int kBlockSizes[] = {0, 1, 2, 3, 5, 17, 40, 64, 255, 511, 512, 513, 1024, 4096, 4097, 6000};
constexpr double kSampleRates[] = {44100.0, 48000.0, 96000.0, 192000.0, 22050.0, 8000.0, 37.0, 1.0};

// A controls' step that no longer moves it: the shipped voice's settled path.
bool AllSettled(const CrusherVoice& v) {
    auto settled = [](float t, float s) { return SameBits((t - s) * 0.002f + s, s); };
    return settled(v.bitsTarget, v.bitsSmoothed) && settled(v.holdTarget, v.holdSmoothed) &&
           settled(v.gateRateTarget, v.gateRateSmoothed) && settled(v.mixTarget, v.mixSmoothed);
}

// Targets as the parameters produce them, or (when `wide`) anywhere a caller could put them.
void RandomTargets(CrusherVoice& v, SignalSource& rng, bool wide) {
    if (!wide) {
        v.bitsTarget = static_cast<float>(rng.Pick(10001)) / 100.0f / 100.0f * 15.0f + 1.0f;
        v.holdTarget = static_cast<float>(rng.Pick(10001)) / 100.0f / 100.0f * 39.0f + 1.0f;
        v.gateRateTarget = static_cast<float>(rng.Pick(10001)) / 100.0f / 100.0f * 20.0f;
        v.mixTarget = static_cast<float>(rng.Pick(10001)) / 100.0f / 100.0f;
        return;
    }
    v.bitsTarget = rng.UniformF(-4.0f, 40.0f);
    v.holdTarget = rng.UniformF(-3.0f, 70.0f);
    v.gateRateTarget = rng.Pick(4) == 0 ? rng.UniformF(0.04f, 0.06f) : rng.UniformF(0.0f, 40.0f);
    v.mixTarget = rng.UniformF(-0.5f, 1.5f);
}

CrusherVoice RandomVoice(SignalSource& rng) {
    CrusherVoice v;
    v.sampleRate = kSampleRates[rng.Pick(std::size(kSampleRates))];
    RandomTargets(v, rng, rng.Pick(3) == 0);
    v.bitsSmoothed = rng.UniformF(-2.0f, 34.0f);
    v.holdSmoothed = rng.UniformF(0.0f, 60.0f);
    v.gateRateSmoothed = rng.UniformF(0.0f, 25.0f);
    v.mixSmoothed = rng.UniformF(0.0f, 1.0f);
    v.holdCounter = rng.Pick(70) - 3;  // past the factor, and a few negative counters
    v.heldLeft = rng.Next(true);
    v.heldRight = rng.Next(true);
    switch (rng.Pick(4)) {
        case 0: v.gatePhase = 1000000.0 - rng.Uniform(0.0, 2.0); break;  // about to wrap
        case 1: v.gatePhase = rng.Uniform(-3.0, 0.0); break;
        case 2: v.gatePhase = rng.Pick(2) ? 1e300 : 0x1p53; break;
        default: v.gatePhase = rng.Uniform(0.0, 1000.0); break;
    }
    if (rng.Pick(3) == 0) {  // already settled
        v.bitsSmoothed = v.bitsTarget;
        v.holdSmoothed = v.holdTarget;
        v.gateRateSmoothed = v.gateRateTarget;
        v.mixSmoothed = v.mixTarget;
    }
    return v;
}

// Runs both voices over the same input and demands identical output and state.
::testing::AssertionResult RunBoth(CrusherVoice& shipped, CrusherVoice& literal, std::vector<double>& left,
                                   std::vector<double>& right, int frames) {
    std::vector<double> literalLeft = left;
    std::vector<double> literalRight = right;
    shipped.ProcessInPlace(left.data(), right.data(), frames);
    literal::ProcessInPlace(literal, literalLeft.data(), literalRight.data(), frames);
    if (auto r = SameSamples(left, literalLeft); !r) return r << " (left, " << frames << " frames)";
    if (auto r = SameSamples(right, literalRight); !r) return r << " (right, " << frames << " frames)";
    if (auto r = SameVoice(shipped, literal); !r) return r << " (after " << frames << " frames)";
    return ::testing::AssertionSuccess();
}

TEST(CrusherVoiceOracle, RandomStatesTargetJumpsAndResets) {
    SignalSource rng(0xC0FFEE);
    int settledBlocks = 0;
    for (int run = 0; run < 300; ++run) {
        CrusherVoice shipped = RandomVoice(rng);
        CrusherVoice literal = shipped;
        const bool hostile = rng.Pick(2) == 0;
        for (int block = 0; block < 12; ++block) {
            switch (rng.Pick(6)) {
                case 0: {
                    RandomTargets(shipped, rng, rng.Pick(3) == 0);
                    literal.SetTargets(shipped.bitsTarget, shipped.holdTarget, shipped.gateRateTarget,
                                       shipped.mixTarget);
                    break;
                }
                case 1: {
                    const double rate = kSampleRates[rng.Pick(std::size(kSampleRates))];
                    shipped.Reset(rate);
                    literal::ResetVoice(literal, rate);
                    break;
                }
                default: break;
            }
            settledBlocks += AllSettled(shipped);
            const int frames = kBlockSizes[rng.Pick(std::size(kBlockSizes))];
            std::vector<double> left(static_cast<std::size_t>(frames));
            std::vector<double> right(static_cast<std::size_t>(frames));
            rng.Fill(left, hostile);
            rng.Fill(right, hostile);
            ASSERT_TRUE(RunBoth(shipped, literal, left, right, frames)) << "run " << run << ", block " << block;
        }
    }
    EXPECT_GT(settledBlocks, 100);  // both paths of the voice were compared
}

TEST(CrusherVoiceOracle, LongGlidesIntoSettledControls) {
    // From the initial state toward parameter-mapped targets until every control
    // stops a few float steps short, then on through the settled stretch.
    SignalSource rng(7);
    for (int run = 0; run < 12; ++run) {
        CrusherVoice shipped;
        shipped.Reset(kSampleRates[run % 4]);
        RandomTargets(shipped, rng, false);
        if (run == 0) shipped.SetTargets(16.0f, 40.0f, 20.0f, 1.0f);  // the busiest corner
        CrusherVoice literal = shipped;
        bool reachedSettled = false;
        for (int block = 0; block < 160; ++block) {
            reachedSettled |= AllSettled(shipped);
            std::vector<double> left(512), right(512);
            rng.Fill(left, false);
            rng.Fill(right, false);
            ASSERT_TRUE(RunBoth(shipped, literal, left, right, 512)) << "run " << run << ", block " << block;
        }
        EXPECT_TRUE(reachedSettled) << run;
    }
}

// A start value whose second smoothing step toward `target` lands exactly on
// `boundary` while the first stays short of it: the frame where a cached rounding
// must be redone.
float StartLandingOn(float boundary, float target) {
    const float away = target > boundary ? -INFINITY : INFINITY;
    float start = boundary;
    for (int i = 0; i < 400000; ++i) {
        start = std::nextafter(start, away);
        const float first = (target - start) * 0.002f + start;
        const float second = (target - first) * 0.002f + first;
        if (second == boundary && first != boundary) return start;
    }
    ADD_FAILURE() << "no start lands on " << boundary;
    return boundary;
}

struct RoundingBoundaryCase {
    bool bits;  // else hold
    float boundary;
    float target;
};

TEST(CrusherVoiceOracle, SmoothedValuesLandingExactlyOnRoundingBoundaries) {
    // Upward onto n + 0.5 (rounds up: a new value) and downward onto n - 0.5 (still n).
    const RoundingBoundaryCase cases[] = {
        {true, 2.5f, 12.0f}, {true, 8.5f, 16.0f},   {true, 15.5f, 1.0f},  {true, 1.5f, 1.0f},
        {false, 2.5f, 9.0f}, {false, 20.5f, 30.0f}, {false, 39.5f, 1.0f}, {false, 1.5f, 1.0f},
    };
    SignalSource rng(5);
    for (const RoundingBoundaryCase& c : cases) {
        CrusherVoice shipped = HeldVoice(16.0f, 4.0f, 0.0f, 0.75f, 48000.0);
        if (c.bits) {
            shipped.bitsTarget = c.target;
            shipped.bitsSmoothed = StartLandingOn(c.boundary, c.target);
        } else {
            shipped.holdTarget = c.target;
            shipped.holdSmoothed = StartLandingOn(c.boundary, c.target);
        }
        CrusherVoice literal = shipped;
        std::vector<double> left(96), right(96);
        rng.Fill(left, false);
        rng.Fill(right, false);
        ASSERT_TRUE(RunBoth(shipped, literal, left, right, 96)) << (c.bits ? "bits " : "hold ") << c.boundary;
    }
}

struct GateBoundaryCase {
    double startPhase;
    bool gliding;
};

TEST(CrusherVoiceOracle, PhaseLandingExactlyOnHalfCycles) {
    // 20 Hz at 80 frames per second: steps of exactly 0.25 cycle, so the phase lands
    // on every k + 0.5 and k + 1; also from negative phases, across 2^51 and the wrap.
    const GateBoundaryCase cases[] = {
        {0.0, false},          {0.0, true},          {-1.0, false},     {-1.0, true},
        {0x1p51 - 3.0, false}, {0x1p51 - 3.0, true}, {999998.5, false}, {999998.5, true},
    };
    for (const GateBoundaryCase& c : cases) {
        CrusherVoice shipped = HeldVoice(16.0f, 1.0f, 20.0f, 1.0f, 80.0);
        shipped.gatePhase = c.startPhase;
        if (c.gliding) shipped.mixTarget = 0.5f;  // any control moving takes the gliding path
        CrusherVoice literal = shipped;
        std::vector<double> left(64, 0.5), right(64, -0.25);
        ASSERT_TRUE(RunBoth(shipped, literal, left, right, 64)) << c.startPhase << (c.gliding ? " gliding" : "");
    }
}

TEST(CrusherVoiceOracle, PhaseWrapsPastAMillionCycles) {
    CrusherVoice shipped;
    shipped.sampleRate = 100.0;
    shipped.SetTargets(8.0f, 1.0f, 20.0f, 1.0f);
    shipped.gateRateSmoothed = 20.0f;
    shipped.mixSmoothed = 1.0f;
    shipped.bitsSmoothed = 8.0f;
    shipped.holdSmoothed = 1.0f;
    shipped.gatePhase = 1000000.0 - 3.05;
    CrusherVoice literal = shipped;
    std::vector<double> left(64, 0.25), right(64, -0.25);
    ASSERT_TRUE(RunBoth(shipped, literal, left, right, 64));
    EXPECT_LT(shipped.gatePhase, 20.0);  // wrapped to its remainder and grown again
}

}  // namespace
}  // namespace cranzel::test
