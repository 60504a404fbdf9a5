#include "clap/plug_clap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <exception>
#include <string>

#include "clap/clap_param_ids.h"
#include "clap/clap_platform_host.h"
#include "framework/editor_scale.h"
#include "platform/desktop_scale.h"

namespace cranzel {
namespace {

// The host's version text as the framework packs it (0xMMMMmmpp); 0 when it reads as none.
int PackedVersion(const char* text) noexcept {
    if (!text) return 0;
    int parts[3] = {0, 0, 0};
    int part = 0;
    for (const char* p = text; *p && part < 3; ++p) {
        if (*p >= '0' && *p <= '9')
            parts[part] = std::min(parts[part] * 10 + (*p - '0'), 0xFFFF);
        else if (*p == '.')
            ++part;
        else
            break;
    }
    return (std::min(parts[0], 0x7FFF) << 16) | (std::min(parts[1], 0xFF) << 8) | std::min(parts[2], 0xFF);
}

// The sample offset an event reports, inside the block (an event at or beyond its end
// is the block's last frame's).
int OffsetInBlock(uint32_t time, uint32_t frames) noexcept {
    if (frames == 0) return 0;
    return static_cast<int>(std::min<uint32_t>(std::min<uint32_t>(time, frames - 1), INT_MAX));
}

}  // namespace

IPlugCLAP::IPlugCLAP(const PluginConfig& config)
    : BindingEditorSlots(config),
      IPlugProcessor(config),
      binding_(*this, *this),
      pendingValues_(static_cast<std::size_t>(NParams())),
      markedForEditor_(std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(NParams()))) {
    for (int i = 0; i < NParams(); ++i) markedForEditor_[static_cast<std::size_t>(i)].store(false);
}

IPlugCLAP::~IPlugCLAP() = default;

// ---- Life cycle -----------------------------------------------------------------------

void IPlugCLAP::Init(const clap_host_t* host) {
    host_ = ClapHost::Of(host);
    if (host && host->name) SetHost(host->name, PackedVersion(host->version));
    OnHostKnown();
    // As at a VST 3 initialize: every parameter reported as (re)set.
    NotifyAllParamsChanged(kSourceReset);
    clap_platform::JoinRunLoop(this, host_);
}

void IPlugCLAP::Shutdown() {
    GuiDestroy();
    binding_.EndOpenEditorGestures();
}

bool IPlugCLAP::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    if (minFrames > maxFrames || !BindingCore::AcceptsMaxBlockFrames(static_cast<double>(maxFrames))) return false;
    try {
        if (!binding_.Prepare(sampleRate, static_cast<int>(maxFrames))) return false;
    } catch (const std::exception&) {
        return false;
    }
    binding_.SetActive(true);
    active_ = true;
    return true;
}

void IPlugCLAP::Deactivate() {
    binding_.SetActive(false);
    active_ = false;
}

void IPlugCLAP::ResetDsp() { binding_.ResetDsp(); }

// ---- Processing -----------------------------------------------------------------------

clap_process_status IPlugCLAP::Process(const clap_process_t& process) noexcept {
    // 1. Context: the transport, and offline rendering as the host last set it.
    ReadTransport(process.transport);
    SetRenderingOffline(renderMode_.load(std::memory_order_relaxed) == CLAP_RENDER_OFFLINE);
    // 2. Parameter events: each parameter's last value of the block, before the audio.
    ApplyInputEvents(process.in_events, process.frames_count);
    // 3. Audio.
    ProcessAudio(process);
    // 4. Output events: the editor's gestures and values.
    WriteOutputEvents(process.out_events);
    return CLAP_PROCESS_CONTINUE;
}

void IPlugCLAP::ReadTransport(const clap_event_transport_t* transport) noexcept {
    TimeInfo info;
    if (transport) {
        if (transport->flags & CLAP_TRANSPORT_HAS_TEMPO) info.tempo = transport->tempo;
        if (transport->flags & CLAP_TRANSPORT_HAS_BEATS_TIMELINE) {
            info.ppqPos = static_cast<double>(transport->song_pos_beats) / CLAP_BEATTIME_FACTOR;
            info.lastBar = static_cast<double>(transport->bar_start) / CLAP_BEATTIME_FACTOR;
            info.cycleStart = static_cast<double>(transport->loop_start_beats) / CLAP_BEATTIME_FACTOR;
            info.cycleEnd = static_cast<double>(transport->loop_end_beats) / CLAP_BEATTIME_FACTOR;
        }
        if (transport->flags & CLAP_TRANSPORT_HAS_SECONDS_TIMELINE)
            info.samplePos = static_cast<double>(transport->song_pos_seconds) / CLAP_SECTIME_FACTOR * SampleRate();
        if (transport->flags & CLAP_TRANSPORT_HAS_TIME_SIGNATURE) {
            info.numerator = transport->tsig_num;
            info.denominator = transport->tsig_denom;
        }
        info.transportIsRunning = (transport->flags & CLAP_TRANSPORT_IS_PLAYING) != 0;
        info.transportLoopEnabled = (transport->flags & CLAP_TRANSPORT_IS_LOOP_ACTIVE) != 0;
    }
    SetTimeInfo(info);
}

void IPlugCLAP::ApplyInputEvents(const clap_input_events_t* in, uint32_t frames) noexcept {
    if (!in || !in->size || !in->get) return;
    // Read in list order, whatever times the events carry: the last one of a parameter
    // wins, as the last point of a VST 3 queue does.
    const uint32_t count = in->size(in);
    for (uint32_t i = 0; i < count; ++i) {
        const clap_event_header_t* header = in->get(in, i);
        if (!header || header->space_id != CLAP_CORE_EVENT_SPACE_ID || header->type != CLAP_EVENT_PARAM_VALUE ||
            header->size < sizeof(clap_event_param_value_t))
            continue;
        const auto* event = reinterpret_cast<const clap_event_param_value_t*>(header);
        PendingValue* pending = nullptr;
        if (event->param_id == kClapBypassParamId)
            pending = &pendingBypass_;
        else if (event->param_id < static_cast<clap_id>(NParams()))
            pending = &pendingValues_[event->param_id];
        if (!pending) continue;  // an ID that names no parameter
        *pending = PendingValue{true, event->value, OffsetInBlock(header->time, frames)};
    }
    for (int i = 0; i < NParams(); ++i) {
        PendingValue& pending = pendingValues_[static_cast<std::size_t>(i)];
        if (!pending.set) continue;
        pending.set = false;
        if (std::isnan(pending.value)) continue;
        binding_.HostValueToAudio(i, pending.value, pending.offset);
        MarkForEditor(i);
    }
    if (pendingBypass_.set) {
        pendingBypass_.set = false;
        // A stepped parameter: the whole part of the value counts, 1 and above is on.
        if (!std::isnan(pendingBypass_.value)) SetBypassed(pendingBypass_.value >= 1.0);
    }
}

void IPlugCLAP::ProcessAudio(const clap_process_t& process) noexcept {
    const clap_audio_buffer_t* input = process.audio_inputs_count > 0 ? process.audio_inputs : nullptr;
    const clap_audio_buffer_t* output = process.audio_outputs_count > 0 ? process.audio_outputs : nullptr;
    // The host hands 32- or 64-bit buffers, the same for every port (the ports require
    // a common sample size); the output decides.
    const SampleKind kind = output && output->data64 && !output->data32 ? SampleKind::kFloat64 : SampleKind::kFloat32;
    const int frames = static_cast<int>(std::min<uint32_t>(process.frames_count, INT_MAX));
    // Inputs are widened into the channel buffers before any output is written, so
    // hosts that run in place are safe.
    binding_.RunBlock(frames, kind, [&](int firstFrame, int nFrames) {
        AttachPort(kBusInput, input, kind, firstFrame, nFrames);
        AttachPort(kBusOutput, output, kind, firstFrame, nFrames);
    });
    if (output) process.audio_outputs[0].constant_mask = 0;
}

void IPlugCLAP::AttachPort(int direction, const clap_audio_buffer_t* port, SampleKind kind, int firstFrame,
                           int nFrames) noexcept {
    // A port without buffers of this block's kind, a channel the port does not have,
    // and a channel whose buffer is null, stay unconnected: an input reads silence, an
    // output renders where the host never looks.
    void* const* buffers = nullptr;
    int hostChannels = 0;
    if (port) {
        buffers = kind == SampleKind::kFloat64 ? reinterpret_cast<void* const*>(port->data64)
                                               : reinterpret_cast<void* const*>(port->data32);
        hostChannels = buffers ? static_cast<int>(std::min<uint32_t>(port->channel_count, INT_MAX)) : 0;
    }
    for (int channel = 0; channel < ChannelCount(direction); ++channel) {
        void* const buffer = channel < hostChannels ? buffers[channel] : nullptr;
        ConnectChannels(direction, channel, 1, buffer != nullptr);
        if (!buffer) continue;
        void* const stretch = kind == SampleKind::kFloat64
                                  ? static_cast<void*>(static_cast<Sample*>(buffer) + firstFrame)
                                  : static_cast<void*>(static_cast<float*>(buffer) + firstFrame);
        AttachHostBuffers(direction, channel, 1, &stretch, nFrames, kind);
    }
}

void IPlugCLAP::WriteOutputEvents(const clap_output_events_t* out) noexcept {
    // Without a list the events wait for the next block.
    if (!out || !out->try_push) return;
    EditorEvent event;
    while (editorEvents_.Pop(event)) {
        const auto id = static_cast<clap_id>(event.paramIdx);
        if (event.type == CLAP_EVENT_PARAM_VALUE) {
            clap_event_param_value_t value{};
            value.header = {sizeof value, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, CLAP_EVENT_IS_LIVE};
            value.param_id = id;
            value.note_id = -1;
            value.port_index = -1;
            value.channel = -1;
            value.key = -1;
            value.value = event.plain;
            out->try_push(out, &value.header);
        } else {
            clap_event_param_gesture_t gesture{};
            gesture.header = {sizeof gesture, 0, CLAP_CORE_EVENT_SPACE_ID, event.type, CLAP_EVENT_IS_LIVE};
            gesture.param_id = id;
            out->try_push(out, &gesture.header);
        }
    }
}

void IPlugCLAP::Flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept {
    ApplyInputEvents(in, 0);
    WriteOutputEvents(out);
}

// ---- Values toward the page ---------------------------------------------------------------

void IPlugCLAP::MarkForEditor(int paramIdx) noexcept {
    markedForEditor_[static_cast<std::size_t>(paramIdx)].store(true, std::memory_order_release);
    if (!callbackAsked_.exchange(true, std::memory_order_acq_rel)) host_.RequestCallback();
}

void IPlugCLAP::SendMarkedValuesToEditor() {
    callbackAsked_.store(false, std::memory_order_release);
    for (int i = 0; i < NParams(); ++i) {
        if (!markedForEditor_[static_cast<std::size_t>(i)].exchange(false, std::memory_order_acq_rel)) continue;
        OnEditorParamChange(i, kSourceHost);
        SendParameterValueToEditor(i, GetParam(i)->GetNormalized(), true);
    }
}

void IPlugCLAP::OnMainThread() {
    clap_platform::OnMainThread(this);
    SendMarkedValuesToEditor();
}

void IPlugCLAP::IdleHook() { SendMarkedValuesToEditor(); }

// ---- The editor's edits toward the host -------------------------------------------------

void IPlugCLAP::QueueEditorEvent(uint16_t type, int paramIdx, double plain) {
    if (!IsPluginParam(paramIdx)) return;
    editorEvents_.Push(EditorEvent{type, paramIdx, plain});
    host_.RequestFlush();
}

void IPlugCLAP::BeginHostParamEdit(int paramIdx) { QueueEditorEvent(CLAP_EVENT_PARAM_GESTURE_BEGIN, paramIdx, 0.0); }

void IPlugCLAP::InformHostOfParamValue(int paramIdx, double normalized) {
    if (!IsPluginParam(paramIdx)) return;
    // The host speaks plain values, inside the range the parameter declares.
    QueueEditorEvent(CLAP_EVENT_PARAM_VALUE, paramIdx, GetParam(paramIdx)->FromNormalized(normalized));
}

void IPlugCLAP::EndHostParamEdit(int paramIdx) { QueueEditorEvent(CLAP_EVENT_PARAM_GESTURE_END, paramIdx, 0.0); }

bool IPlugCLAP::RequestEditorResize(int width, int height) {
    return binding_.RequestEditorResize(width, height, [this](int newWidth, int newHeight) {
        if (!host_.gui || !host_.gui->request_resize || !guiCreated_) return;
        // The host sizes its window in physical pixels, at the editor's scale.
        host_.gui->request_resize(host_.host, static_cast<uint32_t>(ScaledLength(newWidth, EditorScale())),
                                  static_cast<uint32_t>(ScaledLength(newHeight, EditorScale())));
    });
}

bool IPlugCLAP::SendMidiMessage(const MidiMessage&) { return false; }

float IPlugCLAP::DesktopScaleFor(void* parent) { return platform::DesktopScale(parent); }

// ---- audio-ports, latency -----------------------------------------------------------------

uint32_t IPlugCLAP::AudioPortCount(bool isInput) const noexcept {
    return ChannelCount(isInput ? kBusInput : kBusOutput) > 0 ? 1 : 0;
}

bool IPlugCLAP::AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const noexcept {
    if (index >= AudioPortCount(isInput)) return false;
    const int channels = ChannelCount(isInput ? kBusInput : kBusOutput);
    info = clap_audio_port_info_t{};
    info.id = 0;
    std::string name;
    BusName(isInput ? kBusInput : kBusOutput, 0, 1, name);
    name.copy(info.name, sizeof info.name - 1);
    info.flags =
        CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS | CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE;
    info.channel_count = static_cast<uint32_t>(channels);
    info.port_type = channels == 2 ? CLAP_PORT_STEREO : (channels == 1 ? CLAP_PORT_MONO : nullptr);
    info.in_place_pair = CLAP_INVALID_ID;
    return true;
}

uint32_t IPlugCLAP::LatencyFrames() const noexcept { return static_cast<uint32_t>(std::max(Latency(), 0)); }

}  // namespace cranzel
