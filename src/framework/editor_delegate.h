#pragma once
// IEditorDelegate: the root of the plug-in object's primary interface.
//
// It owns the parameter list and the editor's size and limits, and declares the whole
// conversation between the plug-in and its editor as virtual operations whose
// defaults work without any editor. The web editor delegate replaces the
// editor-facing ones; the API base and the VST 3 binding replace those that reach
// the host. Slot order (0 is the destructor) is fixed: keep declarations in order.
//
// Threads: OnParamChange (and so HandleParamChange) runs on the audio thread when the
// processor reports a block's changes and on the UI thread otherwise. Everything else
// runs on the host's UI thread.

#include <cstdint>
#include <memory>
#include <vector>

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
const char* ParamChangeSourceText(ParamChangeSource source) noexcept;

struct KeyPress {
    int32_t vk = 0;        // Windows virtual-key code, 0 when the key has none
    char utf8[5] = {};     // at most 4 bytes of UTF-8 text, zero-terminated
    bool shift = false;
    bool control = false;
    bool alt = false;
};

class IEditorDelegate {
public:
    explicit IEditorDelegate(int nParams);
    virtual ~IEditorDelegate();  // slot 0
    IEditorDelegate(const IEditorDelegate&) = delete;
    IEditorDelegate& operator=(const IEditorDelegate&) = delete;

    virtual void* OpenEditorWindow(void* parent);                                      // 1
    virtual void CloseEditorWindow();                                                  // 2
    virtual void OnEditorWindowResized(int width, int height);                         // 3
    virtual void OnEditorOpened();                                                     // 4
    virtual void OnEditorClosed();                                                     // 5
    virtual void HandleParamChange(int paramIdx);                                      // 6
    virtual void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset);  // 7
    virtual void OnEditorParamChange(int paramIdx, ParamChangeSource source);          // 8
    virtual void NotifyAllParamsChanged(ParamChangeSource source);                     // 9
    virtual void OnMidiForEditor(const MidiMessage& message);                          // 10
    virtual void OnSysExForEditor(const SysExMessage& message);                        // 11
    virtual bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data);  // 12
    virtual void OnStateRestored();                                                    // 13
    virtual bool HandleEditorKeyDown(const KeyPress& key);                             // 14
    virtual bool HandleEditorKeyUp(const KeyPress& key);                               // 15
    virtual void SendControlValueToEditor(int ctrlTag, double normalized);             // 16
    virtual void SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data);  // 17
    virtual void SendDataToEditor(int msgTag, int dataSize, const void* data);         // 18
    virtual void SendMidiToEditor(const MidiMessage& message);                         // 19
    virtual void SendSysExToEditor(const SysExMessage& message);                       // 20
    virtual void SendParameterValueToEditor(int paramIdx, double value, bool normalized);  // 21
    virtual void PushAllParamsToHost();                                                // 22
    virtual void BeginParamChangeFromEditor(int paramIdx) = 0;                         // 23
    virtual void SetParameterValueFromEditor(int paramIdx, double normalized);         // 24
    virtual void EndParamChangeFromEditor(int paramIdx) = 0;                           // 25
    virtual bool EditorResized(int width, int height, bool askHost);                   // 26
    virtual void SendMidiFromEditor(const MidiMessage& message);                       // 27
    virtual void SendSysExFromEditor(const SysExMessage& message);                     // 28
    virtual void SendDataFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data);  // 29
    virtual void QueueMidiFromEditor(const MidiMessage& message);                      // 30
    virtual void QueueSysExFromEditor(const SysExMessage& message);                    // 31
    virtual bool ConstrainEditorSize(int& width, int& height) const;                   // 32
    virtual bool WriteEditorState(StateChunk& chunk) const;                            // 33
    virtual int ReadEditorState(const StateChunk& chunk, int startPos);                // 34
    virtual void SetEditorScale(float scale);                                          // 35

    int NParams() const noexcept { return static_cast<int>(params_.size()); }
    IParam* GetParam(int paramIdx) noexcept { return params_[static_cast<std::size_t>(paramIdx)].get(); }
    const IParam* GetParam(int paramIdx) const noexcept { return params_[static_cast<std::size_t>(paramIdx)].get(); }

    int EditorWidth() const noexcept { return editorWidth_; }
    int EditorHeight() const noexcept { return editorHeight_; }
    int EditorMinWidth() const noexcept { return editorMinWidth_; }
    int EditorMaxWidth() const noexcept { return editorMaxWidth_; }
    int EditorMinHeight() const noexcept { return editorMinHeight_; }
    int EditorMaxHeight() const noexcept { return editorMaxHeight_; }

protected:
    void SetEditorSize(int width, int height) noexcept { editorWidth_ = width, editorHeight_ = height; }
    // Each pair is ordered so that the minimum is not above the maximum.
    void SetEditorSizeLimits(int minWidth, int maxWidth, int minHeight, int maxHeight) noexcept;

private:
    std::vector<std::unique_ptr<IParam>> params_;
    int32_t editorWidth_ = 0;
    int32_t editorHeight_ = 0;
    int32_t editorMinWidth_ = 10;
    int32_t editorMaxWidth_ = 100000;
    int32_t editorMinHeight_ = 10;
    int32_t editorMaxHeight_ = 100000;
};

}  // namespace cranzel
