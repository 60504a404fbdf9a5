/*
 * Drives the processor core directly, with no plug-in format around it. Both Process overloads
 * turn their spans into untyped pointer arrays and meet in Attach, which tells the core the sample
 * kind and has it process the block. The DSP receives this object along with the samples and
 * parameters, so it works against the core's current state.
 */
#include "reference_effect.h"

namespace cranzel::test {

ReferenceEffect::ReferenceEffect(int maxBlockSize) : IPlugProcessor(MakeCranzelConfig()) {
    ConnectChannels(kBusInput, 0, ChannelCount(kBusInput), true);
    ConnectChannels(kBusOutput, 0, ChannelCount(kBusOutput), true);
    CreateLatencyDelay();
    ResizeChannelBuffers(maxBlockSize);
}

void ReferenceEffect::SetNormalized(int index, double normalized) {
    IParam& param = params[index];
    param.SetValue(param.FromNormalized(normalized));
}

void ReferenceEffect::Setup(double sampleRate) {
    // The rate comes first so that the reset already runs with the new one.
    SetSampleRate(sampleRate);
    ResetDsp();
}

void ReferenceEffect::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    dsp.RenderBlock(inputs, outputs, nFrames, params.View(), *this);
}

void ReferenceEffect::ResetDsp() { dsp.ResetDsp(*this); }

void ReferenceEffect::Attach(int inputCount, void* const* inputs, void* const* outputs, int nFrames, SampleKind kind) {
    // Disconnecting both inputs first keeps a mono block from inheriting the right channel of an
    // earlier stereo one: with inputCount 1, only channel 0 is connected again.
    ConnectChannels(kBusInput, 0, 2, false);
    ConnectChannels(kBusInput, 0, inputCount, true);
    ConnectChannels(kBusOutput, 0, 2, true);
    AttachHostBuffers(kBusInput, 0, inputCount, inputs, nFrames, kind);
    AttachHostBuffers(kBusOutput, 0, 2, outputs, nFrames, kind);
    ProcessBlock(nFrames);
    // Needed for 32-bit host buffers only, and only after ProcessBlock has produced the samples.
    if (kind == SampleKind::kFloat32) WriteBackOutputs(nFrames);
}

void ReferenceEffect::Process(std::span<const float* const> inputs, std::span<float* const> outputs, int nFrames) {
    // The const is dropped just to fit the void* array. A one-element span leaves in[1] null, and
    // its size, passed as inputCount, keeps that channel unconnected; outputs must hold two
    // pointers.
    void* in[2] = {const_cast<float*>(inputs[0]), inputs.size() > 1 ? const_cast<float*>(inputs[1]) : nullptr};
    void* out[2] = {outputs[0], outputs[1]};
    Attach(static_cast<int>(inputs.size()), in, out, nFrames, SampleKind::kFloat32);
}

void ReferenceEffect::Process(std::span<const double* const> inputs, std::span<double* const> outputs, int nFrames) {
    void* in[2] = {const_cast<double*>(inputs[0]), inputs.size() > 1 ? const_cast<double*>(inputs[1]) : nullptr};
    void* out[2] = {outputs[0], outputs[1]};
    Attach(static_cast<int>(inputs.size()), in, out, nFrames, SampleKind::kFloat64);
}

}  // namespace cranzel::test
