#include "lv2/plug_lv2.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace cranzel {

IPlugLV2::IPlugLV2(const PluginConfig& config) : IPlugAPIBase(config), IPlugProcessor(config) {
    ConnectChannels(kBusInput, 0, ChannelCount(kBusInput), true);
    ConnectChannels(kBusOutput, 0, ChannelCount(kBusOutput), true);
    CreateLatencyDelay();
    hostPointers_.resize(static_cast<std::size_t>(std::max(ChannelCount(kBusInput), ChannelCount(kBusOutput))));
}

IPlugLV2::~IPlugLV2() = default;

void IPlugLV2::PrepareForHost(double sampleRate, int maxBlockLength) {
    layout_ = MakeLv2PortLayout(*this, *this);
    ports_.assign(static_cast<std::size_t>(layout_.PortCount()), nullptr);
    lastControls_.assign(static_cast<std::size_t>(layout_.paramCount), 0.0f);
    SetSampleRate(sampleRate);
    ChangeMaxBlockLength(maxBlockLength);
    // As at a VST 3 initialize: every parameter reported as (re)set.
    NotifyAllParamsChanged(kSourceReset);
}

void IPlugLV2::ConnectPort(uint32_t port, void* data) noexcept {
    if (port < ports_.size()) ports_[port] = data;
}

void IPlugLV2::Activate() {
    OnActiveChanged(true);
    ResetDsp();
}

void IPlugLV2::Deactivate() {
    OnActiveChanged(false);
    ResetDsp();
}

void IPlugLV2::ChangeSampleRate(double sampleRate) {
    SetSampleRate(sampleRate);
    ResetDsp();
}

void IPlugLV2::ChangeMaxBlockLength(int maxBlockLength) {
    if (maxBlockLength <= 0) maxBlockLength = kDefaultMaxBlockLength;
    ResizeChannelBuffers(std::min(maxBlockLength, kMaxBlockFrames));
}

void IPlugLV2::Run(uint32_t nFrames) noexcept {
    // 1. Controls, once per call: the whole call runs with these values.
    ReadControlPorts();
    // 2. Audio, in stretches the channel buffers hold. A call without frames still
    //    reaches the block processing once, as an empty VST 3 block does.
    const int frames = static_cast<int>(std::min<uint32_t>(nFrames, INT_MAX));
    ForEachStretch(frames, [this](int firstFrame, int count) { ProcessStretch(firstFrame, count); });
    // 3. Output controls.
    WriteLatencyPort();
}

void IPlugLV2::ReadControlPorts() noexcept {
    for (int i = 0; i < layout_.paramCount; ++i) {
        const auto* port = static_cast<const float*>(ports_[static_cast<std::size_t>(layout_.ParamPort(i))]);
        if (!port) continue;
        const float value = *port;
        // The port is the truth every call, whatever the editor set in between.
        GetParam(i)->SetValue(static_cast<double>(value));
        float& last = lastControls_[static_cast<std::size_t>(i)];
        if (!controlsSeen_ || value != last) {
            last = value;
            OnParamChange(i, kSourceHost, 0);
        }
    }
    controlsSeen_ = true;
    if (layout_.enabledPort >= 0) {
        const auto* enabled = static_cast<const float*>(ports_[static_cast<std::size_t>(layout_.enabledPort)]);
        // Positive runs the effect, anything else bypasses it; while the host leaves
        // the port unconnected the bypass stays as it was.
        if (enabled) SetBypassed(!(*enabled > 0.0f));
    }
}

void IPlugLV2::AttachAudio(int direction, int firstFrame, int nFrames) noexcept {
    const int count = ChannelCount(direction);
    std::size_t attached = 0;
    for (int channel = 0; channel < count; ++channel) {
        const int port = direction == kBusInput ? layout_.AudioInputPort(channel) : layout_.AudioOutputPort(channel);
        auto* buffer = static_cast<float*>(ports_[static_cast<std::size_t>(port)]);
        ConnectChannels(direction, channel, 1, buffer != nullptr);
        if (buffer) hostPointers_[attached++] = buffer + firstFrame;
    }
    AttachHostBuffers(direction, 0, count, hostPointers_.data(), nFrames, SampleKind::kFloat32);
}

void IPlugLV2::ProcessStretch(int firstFrame, int nFrames) noexcept {
    // Inputs are widened into the channel buffers before any output is written, so
    // hosts that run in place (an input and an output on one buffer) are safe.
    AttachAudio(kBusInput, firstFrame, nFrames);
    AttachAudio(kBusOutput, firstFrame, nFrames);
    ProcessBlock(nFrames);
    WriteBackOutputs(nFrames);
}

void IPlugLV2::WriteLatencyPort() noexcept {
    if (layout_.latencyPort < 0) return;
    if (auto* port = static_cast<float*>(ports_[static_cast<std::size_t>(layout_.latencyPort)]))
        *port = static_cast<float>(Latency());
}

bool IPlugLV2::HostChangedPort(int port, float value) {
    const int paramIdx = layout_.ParamOfPort(port);
    if (paramIdx < 0) return false;
    IParam& param = *GetParam(paramIdx);
    param.SetValue(static_cast<double>(value));
    OnEditorParamChange(paramIdx, kSourceHost);
    SendParameterValueToEditor(paramIdx, param.ToNormalized(static_cast<double>(value)), true);
    return true;
}

void IPlugLV2::SetParameterValueFromEditor(int paramIdx, double normalized) {
    if (const std::optional<double> value = EditorValueForHost(paramIdx, normalized))
        IPlugAPIBase::SetParameterValueFromEditor(paramIdx, *value);
}

void IPlugLV2::BeginParamChangeFromEditor(int paramIdx) { BeginPairedParamChange(paramIdx); }

void IPlugLV2::EndParamChangeFromEditor(int paramIdx) { EndPairedParamChange(paramIdx); }

void IPlugLV2::CloseEditorWindow() {
    IPlugAPIBase::CloseEditorWindow();
    EndOpenParamChanges();
}

void IPlugLV2::BeginHostParamEdit(int paramIdx) {
    if (uiLink_ && IsPluginParam(paramIdx)) uiLink_->TouchPort(layout_.ParamPort(paramIdx), true);
}

void IPlugLV2::InformHostOfParamValue(int paramIdx, double normalized) {
    if (!uiLink_ || !IsPluginParam(paramIdx)) return;
    // The port carries the plain value, inside the range the description declares.
    const double plain = GetParam(paramIdx)->FromNormalized(normalized);
    uiLink_->WritePort(layout_.ParamPort(paramIdx), static_cast<float>(plain));
}

void IPlugLV2::EndHostParamEdit(int paramIdx) {
    if (uiLink_ && IsPluginParam(paramIdx)) uiLink_->TouchPort(layout_.ParamPort(paramIdx), false);
}

bool IPlugLV2::RequestEditorResize(int width, int height) {
    if (!HasEditor()) return true;
    if ((width != EditorWidth() || height != EditorHeight()) && uiLink_) uiLink_->ResizeEditor(width, height);
    SetEditorSize(width, height);
    return true;
}

bool IPlugLV2::SendMidiMessage(const MidiMessage&) { return false; }

}  // namespace cranzel
