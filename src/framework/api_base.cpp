/*
 * Carries edits, MIDI and messages between the editor page, the plug-in object and the host. An
 * edit from the page is stored, then told to the host and to the change handlers, all within the
 * same call, while MIDI and SysEx from the page are pushed onto fixed-size queues. In the other
 * direction the idle tick empties the processor's queues into the editor. The host-facing methods
 * here do nothing or give a neutral answer, so a format binding replaces just those its host
 * supports.
 */
#include "framework/api_base.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "framework/trace.h"
#include "platform/calendar_time.h"

namespace cranzel {
namespace {
constexpr std::size_t kMaxNameBytes = 128;

// Identity texts are copied up to their end, but never more than kMaxNameBytes.
std::string CopyName(const char* text) {
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // one here.
    if (!text) return {};
    return std::string(text, strnlen(text, kMaxNameBytes));
}

// Minutes east of UTC for `now`, from the broken-down local and UTC times, so that
// only the standard calls are needed.
int UtcOffsetMinutes(const std::tm& local, const std::tm& utc) {
    // tm_yday starts again at 0 on 1 January. With local 1 January (0) and UTC 31 December (364)
    // the subtraction gives -364, which is why differing years override it with 1 or -1.
    int days = local.tm_yday - utc.tm_yday;
    // The two dates differ by at most one day, also across the turn of a year.
    if (local.tm_year != utc.tm_year) days = local.tm_year > utc.tm_year ? 1 : -1;
    // Local 00:30 on 1 February against UTC 23:30 on 31 January: 1440 + (0 - 23) * 60 + 0 = 60
    // minutes east.
    return days * 24 * 60 + (local.tm_hour - utc.tm_hour) * 60 + (local.tm_min - utc.tm_min);
}

// "20240131 14:05 +0100": local date and time, then the offset from UTC.
std::string LocalTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    std::tm utc{};
    if (!platform::LocalCalendarTime(now, local) || !platform::UtcCalendarTime(now, utc)) return {};
    char text[64];
    // strftime returns the length without the terminator, 15 for a four-digit year, so the offset
    // printed next starts on the terminator and continues the same text.
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%d %H:%M ", &local);
    const int offset = UtcOffsetMinutes(local, utc);
    // The sign is split off first, because division and remainder of a negative number would both
    // be negative. An offset of -210 gives magnitude 210 and prints as -0330.
    const int magnitude = std::abs(offset);
    std::snprintf(text + length, sizeof text - length, "%c%02d%02d", offset < 0 ? '-' : '+', magnitude / 60,
                  magnitude % 60);
    return text;
}
}  // namespace

IPlugAPIBase::IPlugAPIBase(const PluginConfig& config) : IPluginBase(config.paramCount, config.presetCount) {
    effectName_ = CopyName(config.effectName);
    productTitle_ = CopyName(config.productTitle);
    vendorName_ = CopyName(config.vendorName);
    versionCode_ = config.versionCode;
    effectId_ = config.effectId;
    vendorId_ = config.vendorId;
    hasEditor_ = config.hasEditor;
    hostCanResize_ = config.hostCanResize;
    chunkState_ = config.chunkState;
    // Null becomes empty, as for the names above, but no length limit is applied to these two.
    bundleId_ = config.bundleId ? config.bundleId : "";
    appGroupId_ = config.appGroupId ? config.appGroupId : "";

    SetEditorSize(config.editorWidth, config.editorHeight);
    SetEditorSizeLimits(config.editorMinWidth, config.editorMaxWidth, config.editorMinHeight, config.editorMaxHeight);

    CRANZEL_TRACE("%s:%s", config.effectName ? config.effectName : "", LocalTimeStamp().c_str());
}

IPlugAPIBase::~IPlugAPIBase() {
    // First of all: no tick may reach this object while its parts are destroyed.
    StopIdleTimer();
}

void IPlugAPIBase::PushAllParamsToHost() {
    for (int i = 0; i < NParams(); ++i) InformHostOfParamValue(i, GetParam(i)->GetNormalized());
}

void IPlugAPIBase::BeginParamChangeFromEditor(int paramIdx) { BeginHostParamEdit(paramIdx); }

// The index is used unchecked and must name a parameter; BindingCore::EditorValue checks it and
// clamps the value before calling this. The value is stored before anyone is told, so a handler
// that reads the parameter finds the new one.
void IPlugAPIBase::SetParameterValueFromEditor(int paramIdx, double normalized) {
    IParam& param = *GetParam(paramIdx);
    param.SetValue(param.FromNormalized(normalized));
    // The host gets the value exactly as the editor sent it, not the constrained one.
    InformHostOfParamValue(paramIdx, normalized);
    // The third argument is a sample offset; an edit from the page has no position in a block, so
    // -1 is passed.
    OnParamChange(paramIdx, kSourceUI, -1);
    OnEditorParamChange(paramIdx, kSourceUI);
}

void IPlugAPIBase::EndParamChangeFromEditor(int paramIdx) { EndHostParamEdit(paramIdx); }

bool IPlugAPIBase::EditorResized(int width, int height, bool askHost) {
    // Without askHost the new size is simply accepted. With it the answer is
    // RequestEditorResize's, which is false unless a binding replaces that method.
    if (askHost) return RequestEditorResize(width, height);
    return true;
}

void IPlugAPIBase::SendMidiFromEditor(const MidiMessage& message) { QueueMidiFromEditor(message); }

void IPlugAPIBase::SendSysExFromEditor(const SysExMessage& message) { QueueSysExFromEditor(message); }

void IPlugAPIBase::SendDataFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data) {
    HandleEditorMessage(msgTag, ctrlTag, dataSize, data);
}

void IPlugAPIBase::QueueMidiFromEditor(const MidiMessage& message) { midiMsgsFromEditor_.Push(message); }

void IPlugAPIBase::QueueSysExFromEditor(const SysExMessage& message) {
    // A cell holds 512 bytes. A longer message is dropped rather than cut: a cut
    // system-exclusive message has lost its end marker and is no message at all. A
    // negative size is no message either.
    if (message.size < 0 || message.size > SysExData::kMaxBytes) return;
    SysExData element;
    element.offset = message.offset;
    element.size = message.size;
    // memcpy must not be given a null pointer even for zero bytes, hence both tests.
    if (message.data && message.size > 0)
        std::memcpy(element.data, message.data, static_cast<std::size_t>(message.size));
    sysExDataFromEditor_.Push(element);
}

// The stored values are consecutive 8-byte doubles, and startIdx counts values, not bytes: with
// startIdx 2, parameter 3 is read at byte 40. The caller must supply at least (startIdx +
// NParams()) * 8 bytes.
bool IPlugAPIBase::ParamsMatchState(const uint8_t* stored, int startIdx) const {
    for (int i = 0; i < NParams(); ++i) {
        double storedValue = 0.0;
        // Copied rather than read through a double pointer, since the position in the stored bytes
        // need not be aligned for a double.
        std::memcpy(&storedValue, stored + static_cast<std::ptrdiff_t>(startIdx + i) * 8, sizeof storedValue);
        const float current = static_cast<float>(GetParam(i)->GetValue());
        // Both sides are compared in single precision. The test is written as a negated "less
        // than" so that a NaN on either side counts as a mismatch.
        if (!(std::fabs(current - static_cast<float>(storedValue)) < 0.00001)) return false;
    }
    return true;
}

bool IPlugAPIBase::ReservedApiHook44() { return false; }

bool IPlugAPIBase::ReservedApiHook45() { return false; }

void IPlugAPIBase::OnHostKnown() {}

void IPlugAPIBase::ListImportantParams(int count, std::vector<int32_t>& list) const {
    // Asking for as many parameters as exist, or more, singles out none and leaves the list as it
    // was. With 10 parameters, a count of 3 appends 0, 1 and 2.
    if (count >= NParams()) return;
    for (int i = 0; i < count; ++i) list.push_back(i);
}

bool IPlugAPIBase::AcceptsViewConfiguration(int width, int height) const { return width + height == 0; }

void IPlugAPIBase::ReservedApiHook49() {}

bool IPlugAPIBase::MidiNoteName(int, char* name, int nameSize) {
    // The buffer is made an empty text even though the answer is false, so a caller that reads it
    // anyway finds a terminator.
    if (name && nameSize > 0) name[0] = '\0';
    return false;
}

int IPlugAPIBase::ReservedApiHook51() { return 0; }

void IPlugAPIBase::IdleHook() {}

int IPlugAPIBase::TrackColor(int& red, int& green, int& blue) {
    red = green = blue = 0;
    return 0;
}

void IPlugAPIBase::TrackName(std::string&) {}

int IPlugAPIBase::TrackIndex() { return 0; }

void IPlugAPIBase::TrackNamespace(std::string&) {}

int IPlugAPIBase::TrackNamespaceIndex() { return 0; }

void IPlugAPIBase::QueueParamValueForEditor(int paramIdx, double value, bool normalized) {
    // The queue carries plain values only, so a normalized one is converted before it is pushed.
    if (normalized) value = GetParam(paramIdx)->FromNormalized(value);
    paramChangeFromProcessor_.Push(ParamTuple{paramIdx, value});
}

void IPlugAPIBase::HostSpecificSetup() {}

bool IPlugAPIBase::RequestEditorResize(int, int) { return false; }

void IPlugAPIBase::BeginHostParamEdit(int) {}

void IPlugAPIBase::EndHostParamEdit(int) {}

void IPlugAPIBase::InformHostOfParamValue(int, double) {}

void IPlugAPIBase::ReservedApiHook64() {}

void IPlugAPIBase::ReservedApiHook65() {}

void IPlugAPIBase::OnIdleTick(Timer&) {
    // All waiting MIDI goes out before any SysEx, so the order between the two kinds is not kept,
    // only the order within each.
    MidiMessage midi;
    while (midiMsgsFromProcessor_.Pop(midi)) SendMidiToEditor(midi);
    // The message handed to the editor points into this local cell, which the next Pop overwrites;
    // the data is good only for the duration of the call.
    SysExData sysEx;
    while (sysExDataFromProcessor_.Pop(sysEx)) SendSysExToEditor(SysExMessage{sysEx.offset, sysEx.size, sysEx.data});
    IdleHook();
}

void IPlugAPIBase::StartIdleTimer() {
    // The callback holds a bare pointer to this object, so the timer must be cancelled before the
    // object goes away.
    idleTimer_ = StartTimer([this](Timer& timer) { OnIdleTick(timer); }, kIdleTimerIntervalMs);
}

void IPlugAPIBase::StopIdleTimer() {
    // Makes a second call harmless: a derived destructor stops the timer first, and the base
    // destructor then finds nothing left to stop.
    if (!idleTimer_) return;
    idleTimer_->Cancel();
    idleTimer_.reset();
}

}  // namespace cranzel
