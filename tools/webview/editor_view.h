#pragma once
// EditorView: one editor's whole conversation with the helper, over that editor's own
// socket. It waits for "configure", creates the editor's web page inside the host's
// window in the web context the helper shares among its editors and answers
// "ready", then carries out the plug-in's requests. It ends when the plug-in closes
// the socket; when the host destroys the window (or there is none to live in), it
// hangs up and the plug-in sees the socket close.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "browser_window.h"
#include "plugin_link.h"
#include "web_page.h"
#include "window_visibility.h"

namespace cranzel::webview {

class BrowserContext;

class EditorView {
public:
    using ContextFor = std::function<BrowserContext&(const std::string& userDataFolder)>;
    using EndedHandler = std::function<void(EditorView* ended)>;

    // [ui] Talks over the connected socket `fd`. `contextFor` gives the web
    // context for a user data folder; `onEnded` runs once the conversation is over
    // (the object may be destroyed after it returns, not from inside it).
    EditorView(int fd, ContextFor contextFor, EndedHandler onEnded);
    ~EditorView();
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

private:
    static gboolean OnDropPage(gpointer self);
    void OnMessage(const nlohmann::json& message);
    void Configure(const nlohmann::json& message);
    // Ends the conversation from the helper's side; the page goes soon after.
    void HangUp();
    // The host destroyed the window: the conversation ends and the page goes at once,
    // before the toolkit learns that its window went with the host's.
    void ParentGone();
    void DropPage();

    ContextFor contextFor_;
    EndedHandler onEnded_;
    PluginLink link_;
    std::unique_ptr<BrowserWindow> window_;
    std::unique_ptr<WebPage> page_;
    std::unique_ptr<WindowVisibility> visibility_;
    guint dropSource_ = 0;
    bool ended_ = false;
};

}  // namespace cranzel::webview
