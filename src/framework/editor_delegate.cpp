/*
 * Runs the conversation between a plug-in and its editor when neither a real editor nor a host is
 * attached. Messages sent toward the editor loop straight back into the matching On or Handle hook
 * of the same object, while most traffic toward the host is dropped. Parameter values live in the
 * owned list, and notifications carry an index and a source, so a receiver reads the current value
 * from the list. Opening an editor and restoring state both replay the whole list through
 * SendParameterValueToEditor.
 */
#include "framework/editor_delegate.h"

#include <algorithm>

#include "framework/state_chunk.h"
#include "framework/trace.h"

namespace cranzel {

const char* ParamChangeSourceText(ParamChangeSource source) noexcept {
    switch (source) {
        case kSourceReset: return "Reset";
        case kSourceHost: return "Host";
        case kSourcePreset: return "Preset";
        case kSourceUI: return "UI";
        case kSourceEditorDelegate: return "Editor Delegate";
        case kSourceRecompile: return "Recompile";
        case kSourceUnknown: return "Unknown";
    }
    // Reached only for a number outside the enumeration, so the result is never null and can go
    // straight into a trace format.
    return "Unknown";
}

IEditorDelegate::IEditorDelegate(int nParams) {
    // A negative count becomes an empty list; cast to size_t it would ask reserve for an enormous
    // capacity.
    const int count = std::max(nParams, 0);
    params_.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) params_.push_back(std::make_unique<IParam>());
}

IEditorDelegate::~IEditorDelegate() {
    // The parameters go in reverse order of creation, like every part of the object.
    while (!params_.empty()) params_.pop_back();
}

void IEditorDelegate::SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight) noexcept {
    // Swapped arguments are put in order, so 800 and 400 give 400 to 800. ConstrainEditorSize
    // relies on this: with crossed limits its two clamps would contradict each other.
    editorMinWidth_ = std::min(minWidth, maxWidth);
    editorMaxWidth_ = std::max(minWidth, maxWidth);
    editorMinHeight_ = std::min(minHeight, maxHeight);
    editorMaxHeight_ = std::max(minHeight, maxHeight);
}

void* IEditorDelegate::OpenEditorWindow(void*) {
    OnEditorOpened();
    return nullptr;
}

void IEditorDelegate::CloseEditorWindow() { OnEditorClosed(); }

void IEditorDelegate::OnEditorWindowResized(int, int) {}

void IEditorDelegate::OnEditorOpened() {
    for (int i = 0; i < NParams(); ++i) {
        const IParam& param = *GetParam(i);
        // The value goes out normalized, as the final true says. The base
        // SendParameterValueToEditor discards it and just raises OnEditorParamChange.
        SendParameterValueToEditor(i, param.ToNormalized(param.GetValue()), true);
    }
}

void IEditorDelegate::OnEditorClosed() {}

void IEditorDelegate::HandleParamChange(int) {}

void IEditorDelegate::OnParamChange(int paramIdx, ParamChangeSource source, int) {
    CRANZEL_TRACE("idx:%i src:%s\n", paramIdx, ParamChangeSourceText(source));
    HandleParamChange(paramIdx);
}

void IEditorDelegate::OnEditorParamChange(int, ParamChangeSource) {}

void IEditorDelegate::NotifyAllParamsChanged(ParamChangeSource source) {
    for (int i = 0; i < NParams(); ++i) {
        // The -1 stands in for a sample offset, since this change belongs to no position in a
        // block. For each index the plug-in hook runs before the editor hook.
        OnParamChange(i, source, -1);
        OnEditorParamChange(i, source);
    }
}

void IEditorDelegate::OnMidiForEditor(const MidiMessage&) {}

void IEditorDelegate::OnSysExForEditor(const SysExMessage&) {}

bool IEditorDelegate::HandleEditorMessage(int, int, int, const void*) { return false; }

// The qualified name bypasses virtual dispatch: values are sent again, but a derived
// OnEditorOpened does not run as if a window had just opened. SendParameterValueToEditor inside it
// still dispatches virtually.
void IEditorDelegate::OnStateRestored() { IEditorDelegate::OnEditorOpened(); }

bool IEditorDelegate::HandleEditorKeyDown(const KeyPress&) { return false; }

bool IEditorDelegate::HandleEditorKeyUp(const KeyPress&) { return false; }

void IEditorDelegate::SendControlValueToEditor(int, double) {}

void IEditorDelegate::SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data) {
    // The two tags change places here, because HandleEditorMessage takes the message tag first.
    // Both are int, so the compiler would not notice a mix-up.
    HandleEditorMessage(msgTag, ctrlTag, dataSize, data);
}

void IEditorDelegate::SendDataToEditor(int msgTag, int dataSize, const void* data) {
    // Data that belongs to no control carries -1 as its control tag.
    HandleEditorMessage(msgTag, -1, dataSize, data);
}

void IEditorDelegate::SendMidiToEditor(const MidiMessage& message) { OnMidiForEditor(message); }

void IEditorDelegate::SendSysExToEditor(const SysExMessage& message) { OnSysExForEditor(message); }

void IEditorDelegate::SendParameterValueToEditor(int paramIdx, double, bool) {
    OnEditorParamChange(paramIdx, kSourceEditorDelegate);
}

void IEditorDelegate::PushAllParamsToHost() {}

void IEditorDelegate::SetParameterValueFromEditor(int paramIdx, double normalized) {
    // The index must satisfy IsPluginParam, because GetParam does no range check.
    IParam& param = *GetParam(paramIdx);
    // FromNormalized also applies range and step, so the stored value may differ from what the
    // editor sent. It must be stored before the hook below, which passes just the index.
    // OnParamChange is not called on this path.
    param.SetValue(param.FromNormalized(normalized));
    OnEditorParamChange(paramIdx, kSourceUI);
}

bool IEditorDelegate::EditorResized(int, int, bool) { return false; }

void IEditorDelegate::SendMidiFromEditor(const MidiMessage&) {}

void IEditorDelegate::SendSysExFromEditor(const SysExMessage&) {}

void IEditorDelegate::SendDataFromEditor(int, int, int, const void*) {}

void IEditorDelegate::QueueMidiFromEditor(const MidiMessage&) {}

void IEditorDelegate::QueueSysExFromEditor(const SysExMessage&) {}

bool IEditorDelegate::ConstrainEditorSize(int& width, int& height) const {
    if (width >= editorMinWidth_ && width <= editorMaxWidth_ && height >= editorMinHeight_ &&
        height <= editorMaxHeight_)
        return true;
    // With the initial limits of 10 to 100000, a request of 5 by 300 becomes 10 by 300 and returns
    // false.
    if (width < editorMinWidth_) width = editorMinWidth_;
    if (width > editorMaxWidth_) width = editorMaxWidth_;
    if (height < editorMinHeight_) height = editorMinHeight_;
    if (height > editorMaxHeight_) height = editorMaxHeight_;
    return false;
}

bool IEditorDelegate::WriteEditorState(StateChunk&) const { return true; }

// Nothing is consumed, matching WriteEditorState, which adds nothing; a reader continues at the
// same position.
int IEditorDelegate::ReadEditorState(const StateChunk&, int startPos) { return startPos; }

void IEditorDelegate::SetEditorScale(float scale) { editorScale_.SetHostFactor(scale); }

}  // namespace cranzel
