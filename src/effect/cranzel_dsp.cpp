#include "effect/cranzel_dsp.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

namespace cranzel {
namespace {

constexpr int32_t kScopeMask = CranzelDsp::kScopeRingSize - 1;

// A zero or subnormal gain (biased exponent field 0) becomes +0.0, so the decay
// toward silence never runs into subnormal arithmetic.
inline double FlushTiny(double gain) noexcept {
    return (std::bit_cast<uint64_t>(gain) & 0x7FF0000000000000ull) == 0 ? 0.0 : gain;
}

inline float ReadPercent(const IParam* param) noexcept { return static_cast<float>(param->GetValue()); }

// Scales one frame, records its mono mix and returns the frame's float peak.
struct VolumeStage {
    std::atomic<float>* ring;
    int32_t position;
    float peak = 0.0f;

    // Each output is scaled and stored before the next is read, as a host that hands
    // the same buffer twice would expect.
    void Apply(double gain, Sample& out0, Sample& out1) noexcept {
        out0 = gain * out0;
        out1 = gain * out1;
        const double left = out0;
        const double right = out1;
        ring[position].store(static_cast<float>((right + left) * 0.5), std::memory_order_relaxed);
        position = (position + 1) & kScopeMask;
        peak = std::max(peak, static_cast<float>(std::max(std::fabs(right), std::fabs(left))));
    }
};

}  // namespace

void CranzelDsp::Render(const Sample* input0, const Sample* rightSource, Sample* output0, Sample* output1, int nFrames,
                        BlockParams params) noexcept {
    for (int i = 0; i < nFrames; ++i) {
        output0[i] = input0[i];
        output1[i] = rightSource[i];
    }

    // Each parameter is read once per block; a change during the block waits for the next.
    const float bits = kBitsFromResolution(ReadPercent(params[kParamResolution]));
    const float hold = kHoldFromDownsample(ReadPercent(params[kParamDownsample]));
    const float gateRate = kGateHzFromGateRate(ReadPercent(params[kParamGateRate]));
    const float mix = ReadPercent(params[kParamMix]) / 100.0f;
    voice_.SetTargets(bits, hold, gateRate, mix);

    voice_.ProcessInPlace(output0, output1, nFrames);

    const double gainTarget = params[kParamVolume]->GetValue() / 100.0;
    const double drive = gainTarget * volumeCoefComplement_;  // the same product every frame
    const double coef = volumeCoef_;
    double gain = volumeGain_;
    VolumeStage stage{scopeRing_.data(), scopeWritePos_.load(std::memory_order_relaxed)};

    if (nFrames > 0 && std::bit_cast<uint64_t>(FlushTiny(drive + coef * gain)) == std::bit_cast<uint64_t>(gain)) {
        // The gain is at its fixed point: every frame of the block uses it unchanged.
        for (int i = 0; i < nFrames; ++i) stage.Apply(gain, output0[i], output1[i]);
    } else {
        for (int i = 0; i < nFrames; ++i) {
            gain = FlushTiny(drive + coef * gain);
            stage.Apply(gain, output0[i], output1[i]);
        }
    }
    volumeGain_ = gain;
    scopeWritePos_.store(stage.position, std::memory_order_relaxed);

    // Raise, never lower: the editor's exchange is the only thing that clears it, and
    // an exchange between our read and our write makes the write fail and retry.
    float shared = scopePeak_.load(std::memory_order_relaxed);
    while (stage.peak > shared && !scopePeak_.compare_exchange_weak(shared, stage.peak, std::memory_order_release,
                                                                    std::memory_order_relaxed)) {}
}

void CranzelDsp::Reset(double sampleRate) noexcept {
    voice_.Reset(sampleRate);
    // A one-pole low-pass at 50 Hz on the gain.
    volumeCoef_ = std::exp(-2.0 * std::numbers::pi / (sampleRate * 0.02));
    volumeCoefComplement_ = 1.0 - volumeCoef_;
}

}  // namespace cranzel
