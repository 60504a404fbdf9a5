#include "editor/web_view_editor_delegate.h"

#include <new>
#include <type_traits>
#include <variant>

#include "editor/message_tags.h"
#include "editor/page_message.h"
#include "editor/param_description.h"
#include "platform/post_key.h"

namespace cranzel {

// The script is built and run under one guard: a script that cannot be built for want
// of memory is dropped like a script without a browser.
template <typename BuildScript>
void WebViewEditorDelegate::RunPageScript(BuildScript&& buildScript) {
    try {
        RunScript(buildScript(), ScriptCompletion{});
    } catch (const std::bad_alloc&) {}
}

WebViewEditorDelegate::WebViewEditorDelegate(int nParams) : IEditorDelegate(nParams) {}

WebViewEditorDelegate::~WebViewEditorDelegate() {
    // The browser goes first: nothing it still delivers may reach the callback or the
    // parameters while they are being destroyed.
    CloseBrowser();
    editorStartupCallback_ = nullptr;
}

void* WebViewEditorDelegate::OpenEditorWindow(void* parent) {
    windowHandle_ = OpenBrowser(parent);
    return windowHandle_;
}

void WebViewEditorDelegate::CloseEditorWindow() { CloseBrowser(); }

void WebViewEditorDelegate::OnEditorWindowResized(int width, int height) {
    // Logical sizes: the browser's bounds and the page's zoom follow the editor's scale.
    SetBrowserBounds(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height), EditorScale());
    EditorResized(width, height, false);
}

bool WebViewEditorDelegate::HandleEditorKeyDown(const KeyPress& key) {
    if (key.vk != kVirtualKeySpace) return false;
    platform::PostKeyDownToWindow(windowHandle_, kVirtualKeySpace);
    return true;
}

bool WebViewEditorDelegate::HandleEditorKeyUp(const KeyPress&) { return true; }

void WebViewEditorDelegate::SendControlValueToEditor(int ctrlTag, double normalized) {
    RunPageScript([&] { return ControlValueScript(ctrlTag, normalized, maxScriptLength_); });
}

void WebViewEditorDelegate::SendControlMessageToEditor(int ctrlTag, int msgTag, int dataSize, const void* data) {
    RunPageScript(
        [&] { return ControlMessageScript(ctrlTag, msgTag, PayloadBytes(dataSize, data), maxScriptLength_); });
}

void WebViewEditorDelegate::SendDataToEditor(int msgTag, int dataSize, const void* data) {
    RunPageScript([&] { return DataMessageScript(msgTag, PayloadBytes(dataSize, data), maxScriptLength_); });
}

void WebViewEditorDelegate::SendMidiToEditor(const MidiMessage& message) {
    RunPageScript([&] { return MidiMessageScript(message, maxScriptLength_); });
}

void WebViewEditorDelegate::SendParameterValueToEditor(int paramIdx, double value, bool normalized) {
    if (!normalized) {
        // A plain value needs its parameter; an index outside the list has none.
        if (!IsPluginParam(paramIdx)) return;
        value = GetParam(paramIdx)->ToNormalized(value);
    }
    RunPageScript([&] { return ParameterValueScript(paramIdx, value, maxScriptLength_); });
}

void WebViewEditorDelegate::OnBrowserReady() {
    if (editorStartupCallback_) editorStartupCallback_();
}

void WebViewEditorDelegate::OnPageLoaded() {
    try {
        const std::string description = ParamDescriptionJson(*this);
        SendDataToEditor(kMsgTagParamDescription, static_cast<int>(description.size()), description.data());
    } catch (const std::bad_alloc&) {
        // The page still gets the values; it keeps the controls it already has.
    }
    OnEditorOpened();
}

void WebViewEditorDelegate::OnPageMessage(const std::string& json) {
    std::optional<PageMessage> message;
    try {
        message = ReadPageMessage(json, NParams());
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!message) return;  // outside the protocol: no effect, no answer

    std::visit(
        [this](auto& m) {
            using Message = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<Message, ParamValueFromPage>) {
                SetParameterValueFromEditor(m.paramIdx, m.normalized);
            } else if constexpr (std::is_same_v<Message, BeginParamChangeFromPage>) {
                BeginParamChangeFromEditor(m.paramIdx);
            } else if constexpr (std::is_same_v<Message, EndParamChangeFromPage>) {
                EndParamChangeFromEditor(m.paramIdx);
            } else if constexpr (std::is_same_v<Message, DataFromPage>) {
                SendDataFromEditor(m.msgTag, m.ctrlTag, static_cast<int>(m.data.size()),
                                   m.data.empty() ? nullptr : m.data.data());
            } else if constexpr (std::is_same_v<Message, MidiFromPage>) {
                SendMidiFromEditor(m.message);
            } else if constexpr (std::is_same_v<Message, KeyFromPage>) {
                if (m.isUp)
                    HandleEditorKeyUp(m.key);
                else
                    HandleEditorKeyDown(m.key);
            } else {
                static_assert(sizeof(Message) == 0, "every page message has its call");
            }
        },
        *message);
}

}  // namespace cranzel
