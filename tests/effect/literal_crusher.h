#pragma once
// The effect written out plainly, frame by frame, as its recipe reads: every
// library call made every frame (roundf, powf, round, fmod, the divisions), the
// parameters mapped with the same float arithmetic, no caching, no fast paths.
// It is the oracle the shipped voice and block are compared with, bit for bit, and
// the baseline the benchmark measures them against. It lives here once; the
// benchmark includes it from this folder.

#include <math.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <span>

#include "effect/cranzel_definition.h"
#include "effect/crusher_voice.h"
#include "framework/param.h"

namespace cranzel::literal {

// The voice: the shipped struct's fields, processed by the recipe.
inline void ProcessInPlace(CrusherVoice& v, double* left, double* right, int nFrames) {
    if (nFrames <= 0) return;
    for (int i = 0; i < nFrames; ++i) {
        v.bitsSmoothed = (v.bitsTarget - v.bitsSmoothed) * 0.002f + v.bitsSmoothed;
        v.holdSmoothed = (v.holdTarget - v.holdSmoothed) * 0.002f + v.holdSmoothed;
        v.gateRateSmoothed = (v.gateRateTarget - v.gateRateSmoothed) * 0.002f + v.gateRateSmoothed;
        v.mixSmoothed = (v.mixTarget - v.mixSmoothed) * 0.002f + v.mixSmoothed;

        int32_t holdFactor = static_cast<int32_t>(roundf(v.holdSmoothed));
        if (holdFactor < 2) holdFactor = 1;

        const double levels = static_cast<double>(powf(2.0f, roundf(v.bitsSmoothed)));

        const double dryL = left[i];
        const double dryR = right[i];

        if (v.holdCounter == 0) {
            v.heldLeft = dryL;
            v.heldRight = dryR;
        }
        v.holdCounter = (v.holdCounter + 1) % holdFactor;

        double wetL = round(levels * v.heldLeft) / levels;
        double wetR = round(levels * v.heldRight) / levels;

        const double frac = fmod(v.gatePhase, 1.0);
        v.gatePhase = static_cast<double>(v.gateRateSmoothed) / v.sampleRate + v.gatePhase;
        if (v.gatePhase > 1000000.0) v.gatePhase = fmod(v.gatePhase, 1.0);

        if (v.gateRateSmoothed > 0.05f && !(frac < 0.5)) {
            wetL = 0.0;
            wetR = 0.0;
        }

        const double m = v.mixSmoothed;
        const double d = 1.0f - v.mixSmoothed;
        const double outL = m * wetL + d * dryL;
        const double outR = m * wetR + d * dryR;

        left[i] = outL > 1.0 ? 1.0 : (outL < -1.0 ? -1.0 : outL);
        right[i] = outR > 1.0 ? 1.0 : (outR < -1.0 ? -1.0 : outR);
    }
}

inline void ResetVoice(CrusherVoice& v, double sampleRate) {
    v.sampleRate = sampleRate;
    v.holdCounter = 0;
    v.heldLeft = 0.0;
    v.heldRight = 0.0;
    v.gatePhase = 0.0;
}

// The voice as a new plug-in object starts it, field by field.
inline CrusherVoice InitialVoice() {
    CrusherVoice v;
    v.sampleRate = 44100.0;
    v.bitsTarget = 9.0f;
    v.bitsSmoothed = 9.0f;
    v.holdTarget = 21.0f;
    v.holdSmoothed = 21.0f;
    v.gateRateTarget = 0.0f;
    v.gateRateSmoothed = 0.0f;
    v.mixTarget = 0.5f;
    v.mixSmoothed = 0.5f;
    v.holdCounter = 0;
    v.heldLeft = 0.0;
    v.heldRight = 0.0;
    v.gatePhase = 0.0;
    return v;
}

// The block processing with its state, single-threaded.
struct Dsp {
    CrusherVoice voice = InitialVoice();
    double volumeCoef = exp(-2.0 * std::numbers::pi / 240.0);
    double volumeCoefComplement = 1.0 - volumeCoef;
    double volumeGain = 0.0;
    std::array<float, 4096> scopeRing{};
    int32_t scopeWritePos = 0;
    float scopePeak = 0.0f;

    void Render(const double* input0, const double* rightSource, double* output0, double* output1, int n,
                std::span<const IParam* const, kNumParams> params) {
        for (int i = 0; i < n; ++i) {
            output0[i] = input0[i];
            output1[i] = rightSource[i];
        }

        voice.bitsTarget = static_cast<float>(params[kParamResolution]->GetValue()) / 100.0f * 15.0f + 1.0f;
        voice.holdTarget = static_cast<float>(params[kParamDownsample]->GetValue()) / 100.0f * 39.0f + 1.0f;
        voice.gateRateTarget = static_cast<float>(params[kParamGateRate]->GetValue()) / 100.0f * 20.0f;
        voice.mixTarget = static_cast<float>(params[kParamMix]->GetValue()) / 100.0f;

        ProcessInPlace(voice, output0, output1, n);

        const double gainTarget = params[kParamVolume]->GetValue() / 100.0;
        int32_t p = scopeWritePos;
        float b = 0.0f;
        for (int i = 0; i < n; ++i) {
            volumeGain = gainTarget * volumeCoefComplement + volumeCoef * volumeGain;
            uint64_t gainBits;
            std::memcpy(&gainBits, &volumeGain, sizeof gainBits);
            if (((gainBits >> 52) & 0x7FF) == 0) volumeGain = 0.0;

            output0[i] = volumeGain * output0[i];
            output1[i] = volumeGain * output1[i];

            scopeRing[static_cast<std::size_t>(p)] = static_cast<float>((output1[i] + output0[i]) * 0.5);
            p = (p + 1) & 4095;

            b = std::max(b, static_cast<float>(std::max(fabs(output1[i]), fabs(output0[i]))));
        }
        scopeWritePos = p;
        if (b > scopePeak) scopePeak = b;
    }

    void Reset(double sampleRate) {
        ResetVoice(voice, sampleRate);
        volumeCoef = exp(-2.0 * std::numbers::pi / (sampleRate * 0.02));
        volumeCoefComplement = 1.0 - volumeCoef;
    }

    float TakePeak() {
        const float peak = scopePeak;
        scopePeak = 0.0f;
        return peak;
    }
};

}  // namespace cranzel::literal
