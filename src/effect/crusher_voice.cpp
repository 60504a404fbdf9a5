#include "effect/crusher_voice.h"

#include <bit>
#include <cmath>
#include <cstddef>

#include "effect/exact_math.h"

namespace cranzel {
namespace {

constexpr float kSmoothingStep = 0.002f;
constexpr double kPhaseWrapCycles = 1000000.0;

inline float Smooth(float target, float smoothed) noexcept { return (target - smoothed) * kSmoothingStep + smoothed; }

inline bool SameBits(float a, float b) noexcept { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
inline bool SameBits(double a, double b) noexcept { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// A control whose next smoothing step gives back the same bits stays put for good.
inline bool Settled(float target, float smoothed) noexcept { return SameBits(Smooth(target, smoothed), smoothed); }

inline int32_t HoldFactor(float roundedHold) noexcept {
    const int32_t factor = static_cast<int32_t>(roundedHold);
    return factor < 2 ? 1 : factor;
}

// (counter + 1) mod factor, without the integer division on the common paths.
inline int32_t AdvanceHoldCounter(int32_t counter, int32_t factor) noexcept {
    const int32_t next = counter + 1;
    if (static_cast<uint32_t>(next) < static_cast<uint32_t>(factor)) return next;
    if (next == factor) return 0;
    return next % factor;  // the factor dropped below the counter (or a negative counter)
}

inline double Clip(double x) noexcept { return x > 1.0 ? 1.0 : (x < -1.0 ? -1.0 : x); }

// round(levels × held) / levels with levels = float 2^round(bits) widened to double.
// Tabled powers divide by multiplying with the exact reciprocal; any other rounded
// bit depth takes the library power and a true division.
class Quantiser {
public:
    explicit Quantiser(float roundedBits) noexcept {
        if (roundedBits >= 0.0f && roundedBits <= static_cast<float>(exact::kMaxTabledPower)) {
            const exact::PowerOfTwo& power = exact::kPowersOfTwo[static_cast<std::size_t>(roundedBits)];
            levels_ = power.value;
            reciprocal_ = power.reciprocal;
            tabled_ = true;
        } else {
            levels_ = static_cast<double>(exact::LibraryPowerOfTwo(roundedBits));
        }
    }

    double operator()(double held) const noexcept {
        const double scaled = exact::RoundHalfAway(levels_ * held);
        return tabled_ ? scaled * reciprocal_ : scaled / levels_;
    }

private:
    double levels_ = 1.0;
    double reciprocal_ = 1.0;
    bool tabled_ = false;
};

// round(x), halves away, for a slowly moving x: the result holds while x stays in
// the interval [n - 0.5, n + 0.5) that rounds to n (exact bounds for 1 <= n < 2^22),
// so the rounding is redone only when x leaves it.
class TrackedRound {
public:
    // Returns true when the rounded value was recomputed.
    bool Update(float x) noexcept {
        if (x >= lower_ && x < upper_) return false;
        rounded_ = exact::RoundHalfAway(x);
        if (rounded_ >= 1.0f && rounded_ < 0x1p22f) {
            lower_ = rounded_ - 0.5f;
            upper_ = rounded_ + 0.5f;
        } else {
            lower_ = 1.0f;  // an empty interval: round again next frame
            upper_ = 0.0f;
        }
        return true;
    }
    float Value() const noexcept { return rounded_; }

private:
    float rounded_ = 0.0f;
    float lower_ = 1.0f;
    float upper_ = 0.0f;
};

// Whether fmod(position, 1.0) >= 0.5: the gate's closed half of the cycle. The
// answer holds while the position stays inside the current half, [k, k + 0.5) or
// [k + 0.5, k + 1) (exact bounds for 0 <= position < 2^51), so the remainder is
// taken again only when the position leaves it.
class GateHalf {
public:
    bool Closed(double position) noexcept {
        if (!(position >= lower_ && position < upper_)) Locate(position);
        return secondHalf_;
    }

private:
    void Locate(double position) noexcept {
        const double fraction = exact::FractionalPart(position);
        secondHalf_ = !(fraction < 0.5);
        if (position >= 0.0 && position < 0x1p51) {
            const double whole = position - fraction;  // exact
            lower_ = secondHalf_ ? whole + 0.5 : whole;
            upper_ = secondHalf_ ? whole + 1.0 : whole + 0.5;
        } else {
            lower_ = 1.0;  // an empty interval: locate again next frame
            upper_ = 0.0;
        }
    }

    bool secondHalf_ = false;
    double lower_ = 1.0;
    double upper_ = 0.0;
};

// The voice's per-frame state, held in locals for the length of a block (the
// buffers could otherwise alias the fields and force a store per frame).
struct FrameState {
    int32_t holdCounter;
    double heldLeft;
    double heldRight;
    double gatePhase;

    explicit FrameState(const CrusherVoice& voice) noexcept
        : holdCounter(voice.holdCounter),
          heldLeft(voice.heldLeft),
          heldRight(voice.heldRight),
          gatePhase(voice.gatePhase) {}

    void StoreInto(CrusherVoice& voice) const noexcept {
        voice.holdCounter = holdCounter;
        voice.heldLeft = heldLeft;
        voice.heldRight = heldRight;
        voice.gatePhase = gatePhase;
    }

    double AdvancePhase(double increment) noexcept {
        const double position = gatePhase;
        gatePhase = increment + gatePhase;
        if (gatePhase > kPhaseWrapCycles) [[unlikely]]
            gatePhase = exact::LibraryFmodOne(gatePhase);
        return position;
    }
};

// Some control still moving: the whole per-frame recipe, except that the roundings
// of hold and bit depth are redone only when their smoothed values leave the
// interval that rounds to the current value, the phase step only when the rate has
// moved, the gate's remainder only when the phase leaves the current half cycle,
// and the quantised held samples only when the held samples or the rounded bit
// depth change.
void ProcessGliding(CrusherVoice& voice, double* left, double* right, int nFrames) noexcept {
    const float bitsTarget = voice.bitsTarget;
    const float holdTarget = voice.holdTarget;
    const float gateRateTarget = voice.gateRateTarget;
    const float mixTarget = voice.mixTarget;
    const double sampleRate = voice.sampleRate;
    float bits = voice.bitsSmoothed;
    float hold = voice.holdSmoothed;
    float gateRate = voice.gateRateSmoothed;
    float mix = voice.mixSmoothed;
    FrameState state(voice);

    TrackedRound roundedBits;
    roundedBits.Update(bits);
    Quantiser quantise(roundedBits.Value());
    double wetLeft = quantise(state.heldLeft);
    double wetRight = quantise(state.heldRight);
    TrackedRound roundedHold;
    int32_t holdFactor = 1;
    GateHalf gateHalf;
    // The phase step is divided afresh only when the smoothed rate has moved.
    float stepRate = gateRate;
    double phaseStep = static_cast<double>(gateRate) / sampleRate;

    for (int i = 0; i < nFrames; ++i) {
        bits = Smooth(bitsTarget, bits);
        hold = Smooth(holdTarget, hold);
        gateRate = Smooth(gateRateTarget, gateRate);
        mix = Smooth(mixTarget, mix);

        if (roundedHold.Update(hold)) holdFactor = HoldFactor(roundedHold.Value());
        bool requantise = false;
        if (roundedBits.Update(bits)) {
            quantise = Quantiser(roundedBits.Value());
            requantise = true;
        }

        const double dryLeft = left[i];
        const double dryRight = right[i];
        if (state.holdCounter == 0) {
            state.heldLeft = dryLeft;
            state.heldRight = dryRight;
            requantise = true;
        }
        state.holdCounter = AdvanceHoldCounter(state.holdCounter, holdFactor);
        if (requantise) {
            wetLeft = quantise(state.heldLeft);
            wetRight = quantise(state.heldRight);
        }

        if (!SameBits(gateRate, stepRate)) {
            stepRate = gateRate;
            phaseStep = static_cast<double>(gateRate) / sampleRate;
        }
        const double position = state.AdvancePhase(phaseStep);
        const bool gateClosed = gateRate > kGateMinRate && gateHalf.Closed(position);
        const double gatedLeft = gateClosed ? 0.0 : wetLeft;
        const double gatedRight = gateClosed ? 0.0 : wetRight;

        const double wetWeight = mix;
        const double dryWeight = 1.0f - mix;
        left[i] = Clip(wetWeight * gatedLeft + dryWeight * dryLeft);
        right[i] = Clip(wetWeight * gatedRight + dryWeight * dryRight);
    }

    voice.bitsSmoothed = bits;
    voice.holdSmoothed = hold;
    voice.gateRateSmoothed = gateRate;
    voice.mixSmoothed = mix;
    state.StoreInto(voice);
}

// Every control settled: hold factor, levels, phase step, gate switch and mix
// weights are the same for every frame of the block. The frames then run in holds:
// a hold starts where the counter is 0, takes and quantises a new sample once, and
// lasts until the counter comes round to 0 again. When the phase step no longer
// changes the phase, the gate's state is the same for the whole block as well.
struct SettledControls {
    int32_t holdFactor;
    Quantiser quantise;
    double phaseStep;
    bool gateEnabled;
    double wetWeight;
    double dryWeight;

    explicit SettledControls(const CrusherVoice& voice) noexcept
        : holdFactor(HoldFactor(exact::RoundHalfAway(voice.holdSmoothed))),
          quantise(exact::RoundHalfAway(voice.bitsSmoothed)),
          phaseStep(static_cast<double>(voice.gateRateSmoothed) / voice.sampleRate),
          gateEnabled(voice.gateRateSmoothed > kGateMinRate),
          wetWeight(voice.mixSmoothed),
          dryWeight(1.0f - voice.mixSmoothed) {}
};

// Controls and state come by value: as locals they stay in registers, where the
// buffers' stores cannot alias them.
template <bool kPhaseMoves>
FrameState ProcessHolds(const SettledControls c, FrameState state, double* left, double* right, int nFrames) noexcept {
    double wetLeft = c.quantise(state.heldLeft);
    double wetRight = c.quantise(state.heldRight);
    GateHalf gateHalf;
    const bool gateAlwaysClosed = !kPhaseMoves && c.gateEnabled && gateHalf.Closed(state.gatePhase);

    int i = 0;
    while (i < nFrames) {
        int end = i + 1;
        if (state.holdCounter >= 0 && state.holdCounter < c.holdFactor) {
            if (state.holdCounter == 0) {
                state.heldLeft = left[i];
                state.heldRight = right[i];
                wetLeft = c.quantise(state.heldLeft);
                wetRight = c.quantise(state.heldRight);
            }
            const int remaining = c.holdFactor - state.holdCounter;
            end = remaining < nFrames - i ? i + remaining : nFrames;
            state.holdCounter = end - i == remaining ? 0 : state.holdCounter + (end - i);
        } else {
            // A counter left outside [0, factor) by a longer hold comes back frame by frame.
            state.holdCounter = AdvanceHoldCounter(state.holdCounter, c.holdFactor);
        }

        for (; i < end; ++i) {
            bool gateClosed = gateAlwaysClosed;
            if constexpr (kPhaseMoves) {
                const double position = state.AdvancePhase(c.phaseStep);  // advances with the gate open too
                gateClosed = c.gateEnabled && gateHalf.Closed(position);
            }
            const double gatedLeft = gateClosed ? 0.0 : wetLeft;
            const double gatedRight = gateClosed ? 0.0 : wetRight;
            left[i] = Clip(c.wetWeight * gatedLeft + c.dryWeight * left[i]);
            right[i] = Clip(c.wetWeight * gatedRight + c.dryWeight * right[i]);
        }
    }
    return state;
}

void ProcessSettled(CrusherVoice& voice, double* left, double* right, int nFrames) noexcept {
    const SettledControls controls(voice);
    const FrameState state(voice);
    const bool phaseStill =
        SameBits(controls.phaseStep + state.gatePhase, state.gatePhase) && !(state.gatePhase > kPhaseWrapCycles);
    const FrameState end = phaseStill ? ProcessHolds<false>(controls, state, left, right, nFrames)
                                      : ProcessHolds<true>(controls, state, left, right, nFrames);
    end.StoreInto(voice);
}

}  // namespace

void CrusherVoice::ProcessInPlace(double* left, double* right, int nFrames) noexcept {
    if (nFrames <= 0) return;
    const bool settled = Settled(bitsTarget, bitsSmoothed) && Settled(holdTarget, holdSmoothed) &&
                         Settled(gateRateTarget, gateRateSmoothed) && Settled(mixTarget, mixSmoothed);
    if (settled)
        ProcessSettled(*this, left, right, nFrames);
    else
        ProcessGliding(*this, left, right, nFrames);
}

void CrusherVoice::Reset(double newSampleRate) noexcept {
    sampleRate = newSampleRate;
    holdCounter = 0;
    heldLeft = 0.0;
    heldRight = 0.0;
    gatePhase = 0.0;
}

}  // namespace cranzel
