#pragma once
// IEditorDelegate: the root of the plug-in object's primary interface.
//
// It owns the parameter list and the editor's size and limits, and declares the whole
// conversation between the plug-in and its editor as virtual operations whose
// defaults work without any editor. The web editor delegate replaces the
// editor-facing ones; the API base and the format bindings replace those that reach
// the host. Slot order (0 is the destructor) is fixed: keep declarations in order.
//
// Threads: OnParamChange (and so HandleParamChange) runs on the audio thread when the
// processor reports a block's changes and on the UI thread otherwise. Everything else
// runs on the host's UI thread.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/editor_scale.h"
#include "framework/midi_message.h"
#include "framework/param.h"

namespace cranzel {

class StateChunk;

enum ParamChangeSource : int32_t {
    kSourceReset = 0,
    kSourceHost = 1,
    kSourcePreset = 2,
    kSourceUI = 3,
    kSourceEditorDelegate = 4,
    kSourceRecompile = 5,
    kSourceUnknown = 6,
};

// "Reset", "Host", "Preset", "UI", "Editor Delegate", "Recompile", "Unknown".
// [any thread]
const char* ParamChangeSourceText(ParamChangeSource source) noexcept;

// The Windows virtual-key code of the space bar, which the host may want for its transport.
inline constexpr int32_t kVirtualKeySpace = 32;

struct KeyPress {
    int32_t vk = 0;     // Windows virtual-key code, 0 when the key has none
    char utf8[5] = {};  // at most 4 bytes of UTF-8 text, zero-terminated
    bool shift = false;
    bool control = false;
    bool alt = false;
};

class IEditorDelegate {
public:
    // [ui] Creates nParams parameters in index order; the destructor destroys them in
    // reverse order.
    explicit IEditorDelegate(int nParams);
    virtual ~IEditorDelegate();  // slot 0
    IEditorDelegate(const IEditorDelegate&) = delete;
    IEditorDelegate& operator=(const IEditorDelegate&) = delete;

    // Slot number, then the thread. The editor side and the host side replace these;
    // the defaults work without either.
    virtual void* OpenEditorWindow(void* parent);               // 1 [ui]
    virtual void CloseEditorWindow();                           // 2 [ui]
    virtual void OnEditorWindowResized(int width, int height);  // 3 [ui]
    virtual void OnEditorOpened();                              // 4 [ui]
    virtual void OnEditorClosed();                              // 5 [ui]
    // Runs wherever OnParamChange runs: an override must be safe on both threads.
    virtual void HandleParamChange(int paramIdx);  // 6 [audio or ui]
    // The audio thread calls it for a processed block's changes, the UI thread otherwise.
    virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);       // 7 [audio or ui]
    virtual void OnEditorParamChange(int paramIdx, ParamChangeSource source);                   // 8 [ui]
    virtual void NotifyAllParamsChanged(ParamChangeSource source);                              // 9 [ui]
    virtual void OnMidiForEditor(const MidiMessage& message);                                   // 10 [ui]
    virtual void OnSysExForEditor(const SysExMessage& message);                                 // 11 [ui]
    virtual bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data);  // 12 [ui]
    virtual void OnStateRestored();                                                             // 13 [ui]
    virtual bool HandleEditorKeyDown(const KeyPress& key);                                      // 14 [ui]
    virtual bool HandleEditorKeyUp(const KeyPress& key);                                        // 15 [ui]
    virtual void SendControlValueToEditor(int ctrlTag, double normalized);                      // 16 [ui]
    virtual void SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data);  // 17 [ui]
    virtual void SendDataToEditor(int msgTag, int dataSize, const void* data);                         // 18 [ui]
    virtual void SendMidiToEditor(const MidiMessage& message);                                         // 19 [ui]
    virtual void SendSysExToEditor(const SysExMessage& message);                                       // 20 [ui]
    virtual void SendParameterValueToEditor(int paramIdx, double value, bool normalized);              // 21 [ui]
    virtual void PushAllParamsToHost();                                                                // 22 [ui]
    // No default for the gesture frame: a class that cannot reach a host cannot be built.
    virtual void BeginParamChangeFromEditor(int paramIdx) = 0;                                 // 23 [ui]
    virtual void SetParameterValueFromEditor(int paramIdx, double normalized);                 // 24 [ui]
    virtual void EndParamChangeFromEditor(int paramIdx) = 0;                                   // 25 [ui]
    virtual bool EditorResized(int width, int height, bool askHost);                           // 26 [ui]
    virtual void SendMidiFromEditor(const MidiMessage& message);                               // 27 [ui]
    virtual void SendSysExFromEditor(const SysExMessage& message);                             // 28 [ui]
    virtual void SendDataFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data);  // 29 [ui]
    virtual void QueueMidiFromEditor(const MidiMessage& message);                              // 30 [ui]
    virtual void QueueSysExFromEditor(const SysExMessage& message);                            // 31 [ui]
    // Clamps each side into its limits; true (nothing changed) when both were inside.
    virtual bool ConstrainEditorSize(int& width, int& height) const;     // 32 [ui]
    virtual bool WriteEditorState(StateChunk& chunk) const;              // 33 [ui]
    virtual int ReadEditorState(const StateChunk& chunk, int startPos);  // 34 [ui]
    // The host's content scale factor: it decides the editor's scale from now on
    // (EditorScale); an unusable factor is ignored.
    virtual void SetEditorScale(float scale);  // 35 [ui]

    // [any thread] The list never changes size after construction.
    int NParams() const noexcept { return static_cast<int>(params_.size()); }
    bool IsPluginParam(int paramIdx) const noexcept { return paramIdx >= 0 && paramIdx < NParams(); }
    IParam* GetParam(int paramIdx) noexcept { return params_[static_cast<std::size_t>(paramIdx)].get(); }
    const IParam* GetParam(int paramIdx) const noexcept { return params_[static_cast<std::size_t>(paramIdx)].get(); }

    // [ui]
    int EditorWidth() const noexcept { return editorWidth_; }
    int EditorHeight() const noexcept { return editorHeight_; }
    int EditorMinWidth() const noexcept { return editorMinWidth_; }
    int EditorMaxWidth() const noexcept { return editorMaxWidth_; }
    int EditorMinHeight() const noexcept { return editorMinHeight_; }
    int EditorMaxHeight() const noexcept { return editorMaxHeight_; }
    // [ui] Physical pixels per logical editor pixel: the host's factor once it set one,
    // else the desktop's scale (1 until told). Sizes and limits above are logical.
    float EditorScale() const noexcept { return editorScale_.Value(); }
    // [ui] The desktop's scale for the editor's window, as the format binding learns
    // it; true when the scale in force changed (it does not while the host's factor
    // is set).
    bool SetDesktopEditorScale(float scale) noexcept { return editorScale_.SetDesktop(scale); }

protected:
    // [ui] The binding's core keeps the size a host was asked for (BindingCore::RequestEditorResize).
    friend class BindingCore;
    void SetEditorSize(int width, int height) noexcept { editorWidth_ = width, editorHeight_ = height; }
    // [ui] Each pair is ordered so that the minimum is not above the maximum.
    void SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight) noexcept;

private:
    std::vector<std::unique_ptr<IParam>> params_;
    int32_t editorWidth_ = 0;
    int32_t editorHeight_ = 0;
    int32_t editorMinWidth_ = 10;
    int32_t editorMaxWidth_ = 100000;
    int32_t editorMinHeight_ = 10;
    int32_t editorMaxHeight_ = 100000;
    ContentScale editorScale_;
};

}  // namespace cranzel
