/*
 * Turns a format binding's calls into operations on the plug-in object and its processor core.
 * Set-up calls are checked first, then size the buffers, store the rate and reset the DSP. Host
 * values are stored in the parameter, then reported towards the audio side or the editor. Editor
 * gestures go the other way, filtered by one open flag per parameter, which begin, end and the
 * closing sweep share. Index checks come before parameter access, since GetParam does not check
 * its index.
 */
#include "framework/binding_core.h"

#include <algorithm>
#include <cmath>

namespace cranzel {

// Both bases must already be constructed, as the initialisers query them. One pointer array serves
// inputs and outputs, so it takes the larger count: 2 in and 6 out give 6 entries.
BindingCore::BindingCore(IPlugAPIBase& plug, IPlugProcessor& core)
    : plug_(plug),
      core_(core),
      hostPointers_(static_cast<std::size_t>(std::max(core.ChannelCount(kBusInput), core.ChannelCount(kBusOutput)))),
      openEditorGestures_(static_cast<std::size_t>(plug.NParams()), false) {
    core_.ConnectChannels(kBusInput, 0, core_.ChannelCount(kBusInput), true);
    core_.ConnectChannels(kBusOutput, 0, core_.ChannelCount(kBusOutput), true);
    core_.CreateLatencyDelay();
}

// ---- Set-up ---------------------------------------------------------------------------

bool BindingCore::AcceptsSampleRate(double sampleRate) noexcept {
    // A subnormal rate counts as none: it underflows to 0 in the DSP's coefficients.
    return std::isnormal(sampleRate) && sampleRate > 0.0;
}

bool BindingCore::AcceptsMaxBlockFrames(double frames) noexcept {
    // NaN fails both comparisons and is refused; 0 is accepted.
    return frames >= 0.0 && frames <= IPlugProcessor::kMaxBlockFrames;
}

bool BindingCore::Prepare(double sampleRate, int maxBlockFrames) {
    // Both values are checked before either is applied, so a good rate with a bad block size
    // changes nothing.
    if (!AcceptsSampleRate(sampleRate) || !AcceptsMaxBlockFrames(maxBlockFrames)) return false;
    // Sized first: a set-up whose buffers cannot be had is not taken at all.
    core_.ResizeChannelBuffers(maxBlockFrames);
    // The rate goes in before the reset, so that the DSP restarts at the new one.
    core_.SetSampleRate(sampleRate);
    core_.ResetDsp();
    return true;
}

bool BindingCore::ChangeSampleRate(double sampleRate) {
    if (!AcceptsSampleRate(sampleRate)) return false;
    core_.SetSampleRate(sampleRate);
    core_.ResetDsp();
    return true;
}

bool BindingCore::ChangeMaxBlockFrames(int maxBlockFrames) {
    if (!AcceptsMaxBlockFrames(maxBlockFrames)) return false;
    core_.ResizeChannelBuffers(maxBlockFrames);
    return true;
}

void BindingCore::SetActive(bool active) { core_.OnActiveChanged(active); }

void BindingCore::ResetDsp() { core_.ResetDsp(); }

// ---- Host values ------------------------------------------------------------------------

void BindingCore::HostValueToAudio(int paramIdx, double plain, int sampleOffset, bool report) noexcept {
    if (!plug_.IsPluginParam(paramIdx) || std::isnan(plain)) return;
    plug_.GetParam(paramIdx)->SetValue(plain);
    // Reported after storing, so a handler that reads the parameter sees the new value.
    if (report) plug_.OnParamChange(paramIdx, kSourceHost, sampleOffset);
}

void BindingCore::HostNormalizedValueToAudio(int paramIdx, double normalized, int sampleOffset) noexcept {
    if (!plug_.IsPluginParam(paramIdx) || std::isnan(normalized)) return;
    HostValueToAudio(paramIdx, plug_.GetParam(paramIdx)->FromNormalized(normalized), sampleOffset);
}

void BindingCore::HostValueToEditor(int paramIdx, double plain) {
    if (!plug_.IsPluginParam(paramIdx) || std::isnan(plain)) return;
    ToEditor(paramIdx, plain, plug_.GetParam(paramIdx)->ToNormalized(plain));
}

void BindingCore::HostNormalizedValueToEditor(int paramIdx, double normalized) {
    if (!plug_.IsPluginParam(paramIdx) || std::isnan(normalized)) return;
    ToEditor(paramIdx, plug_.GetParam(paramIdx)->FromNormalized(normalized), normalized);
}

// Makes no checks of its own: both callers have already refused bad indices and NaN.
void BindingCore::ToEditor(int paramIdx, double plain, double normalized) {
    plug_.GetParam(paramIdx)->SetValue(plain);
    plug_.OnEditorParamChange(paramIdx, kSourceHost);
    plug_.SendParameterValueToEditor(paramIdx, normalized, true);
}

// ---- Host blocks ----------------------------------------------------------------------

void* const* BindingCore::HostBuffersFrom(void* const* buffers, int count, int firstFrame, SampleKind kind) noexcept {
    if (firstFrame == 0) return buffers;
    // A negative count becomes 0 before the cast, which would otherwise make it huge; 8 buffers
    // with 2 entries fill only 2.
    const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), hostPointers_.size());
    for (std::size_t k = 0; k < n; ++k)
        hostPointers_[k] = kind == SampleKind::kFloat64
                               ? static_cast<void*>(static_cast<Sample*>(buffers[k]) + firstFrame)
                               : static_cast<void*>(static_cast<float*>(buffers[k]) + firstFrame);
    // The next call with a nonzero firstFrame overwrites these pointers, so use the inputs' array
    // before asking for the outputs'.
    return hostPointers_.data();
}

// ---- The editor's edits -----------------------------------------------------------------

void BindingCore::BeginEditorGesture(int paramIdx) {
    if (!plug_.IsPluginParam(paramIdx)) return;
    // This reference writes through to the stored bit; a plain bool would change only a copy.
    std::vector<bool>::reference open = openEditorGestures_[static_cast<std::size_t>(paramIdx)];
    if (open) return;
    open = true;
    plug_.BeginHostParamEdit(paramIdx);
}

void BindingCore::EditorValue(int paramIdx, double normalized) {
    if (!plug_.IsPluginParam(paramIdx) || !std::isfinite(normalized)) return;
    // The qualified name bypasses virtual dispatch: BindingEditorSlots overrides this slot to call
    // EditorValue, so a virtual call would recurse without end.
    plug_.IPlugAPIBase::SetParameterValueFromEditor(paramIdx, std::clamp(normalized, 0.0, 1.0));
}

void BindingCore::EndEditorGesture(int paramIdx) {
    if (!plug_.IsPluginParam(paramIdx)) return;
    std::vector<bool>::reference open = openEditorGestures_[static_cast<std::size_t>(paramIdx)];
    if (!open) return;
    open = false;
    plug_.EndHostParamEdit(paramIdx);
}

void BindingCore::EndOpenEditorGestures() {
    // EndEditorGesture skips parameters without an open gesture, so repeating the sweep is
    // harmless.
    for (int i = 0; i < plug_.NParams(); ++i) EndEditorGesture(i);
}

// ---- Stored state ---------------------------------------------------------------------

bool BindingCore::WriteState(StateChunk& chunk, BypassFlag& flag) const {
    // On failure the caller's flag keeps its old bytes.
    if (!plug_.SerializeParams(chunk)) return false;
    flag = BypassFlag{static_cast<uint8_t>(core_.Bypassed() ? 1 : 0), 0, 0, 0};
    return true;
}

int BindingCore::ReadStateParams(const StateChunk& chunk) { return plug_.UnserializeParams(chunk, 0); }

int32_t BindingCore::BypassFlagValue(const BypassFlag& flag) noexcept {
    // Widened to unsigned before shifting, so a high top byte cannot overflow a signed int. Bytes
    // 0, 1, 0, 0 give 256; four bytes of 255 give -1.
    return static_cast<int32_t>(static_cast<uint32_t>(flag[0]) | static_cast<uint32_t>(flag[1]) << 8 |
                                static_cast<uint32_t>(flag[2]) << 16 | static_cast<uint32_t>(flag[3]) << 24);
}

}  // namespace cranzel
