#pragma once
// ReferenceEffect: the expected output, computed by the plug-in's own block
// processing linked into the test: the five parameters built from the plug-in's
// table, the processor core and CranzelDsp, driven the way the format binding drives
// them (connect, attach, render or pass through, write back). It never touches the
// bundle; the suites compare what the loaded module produced with what this says.

#include <array>
#include <span>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "framework/param.h"
#include "framework/processor.h"

namespace cranzel::test {

class ReferenceEffect final : public IPlugProcessor {
public:
    // The state of a new instance: default parameters, 44100 Hz voice, not reset.
    explicit ReferenceEffect(int maxBlockSize = 8192);

    // What a parameter change in process, setParamNormalized or a restored state does.
    void SetNormalized(int index, double normalized);
    // What a restored state does: the plain value as stored.
    void SetPlain(int index, double plain) { params_[static_cast<std::size_t>(index)].SetValue(plain); }
    double Value(int index) const { return params_[static_cast<std::size_t>(index)].GetValue(); }
    // setupProcessing: the sample rate, then the reset.
    void Setup(double sampleRate);
    // setProcessing(false): the reset alone.
    void Reset() { ResetDsp(); }

    // One host block. One input channel is a mono host bus (the right input is then
    // not connected); outputs are the two channels of the main output bus.
    void Process(std::span<const float* const> inputs, std::span<float* const> outputs, int nFrames);
    void Process(std::span<const double* const> inputs, std::span<double* const> outputs, int nFrames);

    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override;
    void ResetDsp() override;
    bool SendMidiMessage(const MidiMessage&) override { return false; }

private:
    void Attach(int inputCount, void* const* inputs, void* const* outputs, int nFrames, SampleKind kind);

    std::array<IParam, kNumParams> params_;
    BlockParamRefs paramRefs_{};
    CranzelDsp dsp_;
};

}  // namespace cranzel::test
