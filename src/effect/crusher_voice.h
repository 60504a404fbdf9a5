#pragma once
// CrusherVoice: the effect's sound, a stereo per-sample process run in place.
//
// Per frame it glides four controls toward their targets (single precision), holds
// the input for a whole number of frames, quantises the held samples to 2^bits
// levels, chops that wet signal with a square gate, mixes it with the dry input and
// clips to [-1, 1] (double precision). The widths and the order of every operation
// are part of the sound: the output is bit-for-bit what the plain per-frame formula
// gives, for any state, including the states tests put it in directly.
//
// Cost per frame: four single-precision smoothing steps and a few double operations
// while the controls glide, plus one division while the gate rate itself moves;
// roundings, the quantisation and the gate's remainder are redone only when their
// inputs cross a boundary or a new sample is held. Once every control has settled,
// all per-frame control work leaves the loop. No library call on the common path:
// the inline forms in exact_math.h give the library's bits.
//
// It never allocates, locks or throws, and touches nothing but its own fields and
// the two buffers it is given.

#include <cstdint>

namespace cranzel {

// Hz; at or below it the gate stays open (the page's value text says so too).
inline constexpr float kGateMinRate = 0.05f;

struct CrusherVoice {
    double sampleRate = 44100.0;  // used only for the gate's phase step
    float bitsTarget = 9.0f;      // 1 to 16
    float bitsSmoothed = 9.0f;
    float holdTarget = 21.0f;  // frames, 1 to 40
    float holdSmoothed = 21.0f;
    float gateRateTarget = 0.0f;  // Hz, 0 to 20
    float gateRateSmoothed = 0.0f;
    float mixTarget = 0.5f;  // wet proportion, 0 to 1
    float mixSmoothed = 0.5f;
    int32_t holdCounter = 0;  // frames since the held samples were taken, modulo the hold factor
    double heldLeft = 0.0;
    double heldRight = 0.0;
    double gatePhase = 0.0;  // in cycles; wrapped only past a million cycles

    // [audio] Sets the four targets the controls glide toward.
    void SetTargets(float bits, float hold, float gateRate, float mix) noexcept {
        bitsTarget = bits;
        holdTarget = hold;
        gateRateTarget = gateRate;
        mixTarget = mix;
    }

    // [audio] Reads and overwrites nFrames frames of both buffers. Zero or fewer
    // frames return at once and change nothing, not even the smoothing.
    void ProcessInPlace(double* left, double* right, int nFrames) noexcept;

    // [set-up, not while processing] Restarts the hold and the gate at the
    // given sample rate; the targets and the smoothed controls carry on.
    void Reset(double newSampleRate) noexcept;
};

}  // namespace cranzel
