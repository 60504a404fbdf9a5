#pragma once
// WebViewEditorDelegate: the editor delegate that speaks to the editor's web page.
//
// 1. The host opens the editor: OpenEditorWindow opens the browser in the host's
//    window; once the browser is ready the plug-in's startup callback sizes it and
//    shows the page.
// 2. The page has loaded (also after every reload): it receives the parameter
//    description (SAMFD, tag -1), then every parameter's value (SPVFD, index order).
// 3. A knob turned on the page: BPCFUI, SPVFUI, EPCFUI arrive as JSON and become
//    BeginParamChangeFromEditor, SetParameterValueFromEditor and
//    EndParamChangeFromEditor, exactly in the order the page posted them.
// 4. Automation from the host: SendParameterValueToEditor runs SPVFD in the page.
// 5. The scope: the page's SAMFUI reaches HandleEditorMessage through
//    SendDataFromEditor; the answer goes back with SendDataToEditor (SAMFD).
// 6. MIDI from the page (SMMFUI) is queued for the processor; MIDI for the page is
//    sent as SMMFD.
// 7. A key outside the page's text fields (SKPFUI) becomes a KeyPress for
//    HandleEditorKeyDown or HandleEditorKeyUp.
// 8. The host closes the editor: CloseEditorWindow closes the browser. Until the next
//    opening every script is dropped; nothing is queued or retried.
//
// The script texts are in editor/editor_scripts.h, the page's messages in
// editor/page_message.h, the description in editor/param_description.h. Messages
// outside the protocol are dropped without any effect.
//
// Threads: everything runs on the host's UI thread; page messages arrive there one
// at a time. Nothing here throws to its caller.

#include <cstdint>
#include <functional>
#include <string>

#include "editor/editor_scripts.h"
#include "webview/web_view.h"
#include "framework/editor_delegate.h"

namespace cranzel {

// The plug-in's step for a browser that has just become ready (show the page).
using EditorStartupCallback = std::function<void()>;

class WebViewEditorDelegate : public IEditorDelegate, public IWebView {
public:
    // [ui]
    explicit WebViewEditorDelegate(int nParams);
    // [ui] Closes the browser, then drops the startup callback, then the bases go.
    ~WebViewEditorDelegate() override;

    // Editor delegate slots replaced here: slot number, then the thread.
    // Opens the browser in `parent` and keeps the handle it returns (the parent), the
    // window that keys handed back to the host go to.
    void* OpenEditorWindow(void* parent) override;  // 1 [ui]
    void CloseEditorWindow() override;              // 2 [ui]
    // Moves the browser to the logical (0, 0, width, height) at the editor's scale,
    // which is also the page's zoom, then tells the framework.
    void OnEditorWindowResized(int width, int height) override;  // 3 [ui]
    // The space bar is handed back to the host's window (true); other keys are not
    // handled here (false).
    bool HandleEditorKeyDown(const KeyPress& key) override;                  // 14 [ui]
    bool HandleEditorKeyUp(const KeyPress& key) override;                    // 15 [ui]: true
    void SendControlValueToEditor(int ctrlTag, double normalized) override;  // 16 [ui]: SCVFD
    void SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize,
                                    const void* data) override;                  // 17 [ui]: SCMFD
    void SendDataToEditor(int msgTag, int dataSize, const void* data) override;  // 18 [ui]: SAMFD
    void SendMidiToEditor(const MidiMessage& message) override;                  // 19 [ui]: SMMFD
    // A plain value (normalized false) is normalized by its parameter first.
    void SendParameterValueToEditor(int paramIdx, double value, bool normalized) override;  // 21 [ui]: SPVFD

    // Web view notifications replaced here: slot number, then the thread.
    void OnBrowserReady() override;                        // 1 [ui]: runs the startup callback, if any
    void OnPageLoaded() override;                          // 2 [ui]: the description, then every value
    void OnPageMessage(const std::string& json) override;  // 3 [ui]: one message of the page

    // [ui]
    int32_t MaxScriptLength() const noexcept { return maxScriptLength_; }
    void* WindowHandle() const noexcept { return windowHandle_; }

protected:
    // [ui, from the plug-in constructor]
    void SetEditorStartupCallback(EditorStartupCallback callback) { editorStartupCallback_ = std::move(callback); }

private:
    // [ui] Runs the script `buildScript()` makes in the page, without a completion;
    // dropped when there is no browser or no memory to build it.
    template <typename BuildScript>
    void RunPageScript(BuildScript&& buildScript);

    int32_t maxScriptLength_ = kMaxScriptLength;
    EditorStartupCallback editorStartupCallback_;
    void* windowHandle_ = nullptr;  // null until the editor is first opened, kept after closing
};

}  // namespace cranzel
