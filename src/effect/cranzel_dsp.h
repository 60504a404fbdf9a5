#pragma once
// CranzelDsp: the plug-in's signal-processing state and its block processing.
//
// One host block: copy the input to the outputs (a mono input feeds both), set the
// voice's targets from the parameters, run the crusher voice in place, apply the
// smoothed output volume, write the post-volume mono mix into the scope ring and
// raise the shared peak the editor collects.
//
// Cost per frame: the voice, then a copy, a one-pole gain step (skipped once the
// gain has settled), two multiplies, one ring store and a running maximum. The peak
// is published once per block with a single compare-and-exchange loop.
//
// It never allocates, locks or throws on the audio path, and runs entirely in place
// on the buffers it is given. The scope ring, its write position and the peak are
// the only fields another thread touches: the ring and position through relaxed
// atomic loads (whole 4-byte values, a snapshot may mix two blocks), the peak by an
// atomic exchange, so no block's peak is lost or counted twice.
//
// The plug-in class owns one and forwards its RenderBlock and ResetDsp to it:
//
//   blockParams_ = CollectBlockParams([this](int index) { return GetParam(index); });  // constructor
//   void RenderBlock(Sample** in, Sample** out, int n) noexcept override {
//       dsp_.RenderBlock(in, out, n, blockParams_, *this);
//   }
//   void ResetDsp() override { dsp_.ResetDsp(*this); }

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>

#include "effect/cranzel_definition.h"
#include "effect/crusher_voice.h"
#include "framework/param.h"
#include "framework/processor.h"

namespace cranzel {

// How a control's percentage becomes the voice's target: percent / 100 × scale +
// offset, in single precision. The one definition of each control's range: the page
// shows the same mapping (web/js/control_mappings.js, written from these by
// cranzel-page-fixtures and checked against the source tree by a test).
struct PercentToTarget {
    float scale;
    float offset;
    constexpr float operator()(float percent) const noexcept { return percent / 100.0f * scale + offset; }
};
inline constexpr PercentToTarget kBitsFromResolution{15.0f, 1.0f};  // 1 to 16 bits
inline constexpr PercentToTarget kHoldFromDownsample{39.0f, 1.0f};  // 1 to 40 frames
inline constexpr PercentToTarget kGateHzFromGateRate{20.0f, 0.0f};  // 0 to 20 Hz

// The five parameter objects, indexed by CranzelParamIndex. The objects outlive
// the block processing, so their addresses are collected once, by CollectBlockParams
// (the plug-in classes, the tests' reference effect and the page fixtures alike).
using BlockParamRefs = std::array<const IParam*, kNumParams>;

// [construction] `paramAt(index)` yields the IParam object at each index.
template <typename ParamAt>
BlockParamRefs CollectBlockParams(ParamAt&& paramAt) {
    BlockParamRefs refs{};
    for (int index = 0; index < kNumParams; ++index) refs[static_cast<std::size_t>(index)] = paramAt(index);
    return refs;
}

class CranzelDsp {
public:
    static constexpr int kScopeRingSize = 4096;  // a power of two: positions wrap with a mask
    using BlockParams = std::span<const IParam* const, kNumParams>;

    // [audio] The processor core's RenderBlock: the right output takes input 1 only
    // when the core has a second input channel and the host connected it.
    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames, BlockParams params,
                     const IPlugProcessor& core) noexcept {
        const bool stereoInput = core.ChannelCount(kBusInput) >= 2 && core.IsChannelConnected(kBusInput, 1);
        Render(inputs[0], stereoInput ? inputs[1] : inputs[0], outputs[0], outputs[1], nFrames, params);
    }

    // [audio] One block with the right output's source already chosen. Buffers may
    // coincide (in-place hosts): the copy runs frame by frame, input before output.
    void Render(const Sample* input0, const Sample* rightSource, Sample* output0, Sample* output1, int nFrames,
                BlockParams params) noexcept;

    // [set-up, not while processing] The processor core's ResetDsp.
    void ResetDsp(const IPlugProcessor& core) noexcept { Reset(core.SampleRate()); }

    // [set-up, not while processing] Restarts the voice's hold and gate and
    // retunes the volume smoother to the sample rate. The gain, the ring and the
    // peak carry on.
    void Reset(double sampleRate) noexcept;

    // [ui] The largest absolute output sample since the last take, cleared by the take.
    // Acquire pairs with the block's release: the taker also sees that block's ring entries.
    float TakeScopePeak() noexcept { return scopePeak_.exchange(0.0f, std::memory_order_acquire); }
    // [any thread] The peak as it stands, without taking it.
    float ScopePeak() const noexcept { return scopePeak_.load(std::memory_order_relaxed); }
    // [any thread] Ring entry `index` (0 to kScopeRingSize - 1) and the next write position.
    float ScopeEntry(int index) const noexcept {
        return scopeRing_[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }
    int32_t ScopeWritePos() const noexcept { return scopeWritePos_.load(std::memory_order_relaxed); }

    // [audio, or while it is not running] The state as the audio thread sees it.
    const CrusherVoice& Voice() const noexcept { return voice_; }
    double VolumeCoef() const noexcept { return volumeCoef_; }
    double VolumeCoefComplement() const noexcept { return volumeCoefComplement_; }
    double VolumeGain() const noexcept { return volumeGain_; }

private:
    CrusherVoice voice_;
    // exp(-2π/240): replaced by the first Reset.
    double volumeCoef_ = 0.9741597847140443;
    double volumeCoefComplement_ = 1.0 - 0.9741597847140443;
    double volumeGain_ = 0.0;
    std::array<std::atomic<float>, kScopeRingSize> scopeRing_{};
    std::atomic<int32_t> scopeWritePos_{0};
    std::atomic<float> scopePeak_{0.0f};
};

static_assert(std::atomic<float>::is_always_lock_free && sizeof(std::atomic<float>) == sizeof(float),
              "ring entries must be plain 4-byte stores");
static_assert(std::atomic<int32_t>::is_always_lock_free);

}  // namespace cranzel
