#pragma once
// ReferenceEffect: the plug-in's own block processing on a processor core, carried
// the way the plug-in class carries it: the five parameters built from the plug-in's
// table, RenderBlock and ResetDsp forwarded to CranzelDsp, host buffers attached the
// way the format binding attaches them (connect, attach, render or pass through,
// write back). The bundle suites compute expected samples with it; the effect suites
// drive it directly and look into its parameters and DSP state.

#include <array>
#include <span>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "effect_params.h"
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
    void SetPlain(int index, double plain) { params.Set(index, plain); }
    double Value(int index) { return params[index].GetValue(); }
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

    TestParams params;
    CranzelDsp dsp;

private:
    void Attach(int inputCount, void* const* inputs, void* const* outputs, int nFrames, SampleKind kind);
};

}  // namespace cranzel::test
