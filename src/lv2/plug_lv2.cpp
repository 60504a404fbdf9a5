#include "lv2/plug_lv2.h"

#include <algorithm>
#include <climits>

namespace cranzel {

IPlugLV2::IPlugLV2(const PluginConfig& config)
    : BindingEditorSlots(config), IPlugProcessor(config), binding_(*this, *this) {}

IPlugLV2::~IPlugLV2() = default;

bool IPlugLV2::PrepareForHost(double sampleRate, int maxBlockLength) {
    if (maxBlockLength <= 0) maxBlockLength = kDefaultMaxBlockLength;
    if (!binding_.Prepare(sampleRate, maxBlockLength)) return false;
    layout_ = MakeLv2PortLayout(*this, *this);
    ports_.assign(static_cast<std::size_t>(layout_.PortCount()), nullptr);
    lastControls_.assign(static_cast<std::size_t>(layout_.paramCount), 0.0f);
    // As at a VST 3 initialize: every parameter reported as (re)set.
    NotifyAllParamsChanged(kSourceReset);
    return true;
}

void IPlugLV2::ConnectPort(uint32_t port, void* data) noexcept {
    if (port < ports_.size()) ports_[port] = data;
}

void IPlugLV2::Activate() {
    binding_.SetActive(true);
    binding_.ResetDsp();
}

void IPlugLV2::Deactivate() {
    binding_.SetActive(false);
    binding_.ResetDsp();
}

bool IPlugLV2::ChangeSampleRate(double sampleRate) { return binding_.ChangeSampleRate(sampleRate); }

bool IPlugLV2::ChangeMaxBlockLength(int maxBlockLength) {
    return binding_.ChangeMaxBlockFrames(maxBlockLength <= 0 ? kDefaultMaxBlockLength : maxBlockLength);
}

void IPlugLV2::Run(uint32_t nFrames) noexcept {
    // 1. Controls, once per call: the whole call runs with these values.
    ReadControlPorts();
    // 2. Audio, in stretches the channel buffers hold. A call without frames still
    //    reaches the block processing once, as an empty VST 3 block does.
    const int frames = static_cast<int>(std::min<uint32_t>(nFrames, INT_MAX));
    // Inputs are widened into the channel buffers before any output is written, so
    // hosts that run in place (an input and an output on one buffer) are safe.
    binding_.RunBlock(frames, SampleKind::kFloat32, [this](int firstFrame, int count) {
        AttachAudio(kBusInput, firstFrame, count);
        AttachAudio(kBusOutput, firstFrame, count);
    });
    // 3. Output controls.
    WriteLatencyPort();
}

void IPlugLV2::ReadControlPorts() noexcept {
    for (int i = 0; i < layout_.paramCount; ++i) {
        const auto* port = static_cast<const float*>(ports_[static_cast<std::size_t>(layout_.ParamPort(i))]);
        if (!port) continue;
        const float value = *port;
        // The port is the truth every call, whatever the editor set in between; only a
        // change is reported.
        float& last = lastControls_[static_cast<std::size_t>(i)];
        const bool changed = !controlsSeen_ || value != last;
        last = value;
        binding_.HostValueToAudio(i, static_cast<double>(value), 0, changed);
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
    // A port the host left unconnected (null) leaves its channel unconnected.
    for (int channel = 0; channel < ChannelCount(direction); ++channel) {
        const int port = direction == kBusInput ? layout_.AudioInputPort(channel) : layout_.AudioOutputPort(channel);
        auto* buffer = static_cast<float*>(ports_[static_cast<std::size_t>(port)]);
        ConnectChannels(direction, channel, 1, buffer != nullptr);
        if (!buffer) continue;
        void* const stretch = buffer + firstFrame;
        AttachHostBuffers(direction, channel, 1, &stretch, nFrames, SampleKind::kFloat32);
    }
}

void IPlugLV2::WriteLatencyPort() noexcept {
    if (layout_.latencyPort < 0) return;
    if (auto* port = static_cast<float*>(ports_[static_cast<std::size_t>(layout_.latencyPort)]))
        *port = static_cast<float>(Latency());
}

bool IPlugLV2::HostChangedPort(int port, float value) {
    const int paramIdx = layout_.ParamOfPort(port);
    if (paramIdx < 0) return false;
    binding_.HostValueToEditor(paramIdx, static_cast<double>(value));
    return true;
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
    return binding_.RequestEditorResize(width, height, [this](int newWidth, int newHeight) {
        if (uiLink_) uiLink_->ResizeEditor(newWidth, newHeight);
    });
}

bool IPlugLV2::SendMidiMessage(const MidiMessage&) { return false; }

}  // namespace cranzel
