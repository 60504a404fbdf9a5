#pragma once
// HelperApp: the helper program's whole conversation with the plug-in. It waits for
// "configure", creates the web page inside the host's window and answers "ready",
// then carries out the plug-in's requests. It quits when the plug-in closes the
// socket or the host destroys the window.

#include <memory>

#include <nlohmann/json.hpp>

#include "browser_window.h"
#include "plugin_link.h"
#include "web_page.h"
#include "window_visibility.h"

namespace cranzel::webview {

class HelperApp {
public:
    // [ui] Talks over the connected socket `fd`.
    explicit HelperApp(int fd);
    ~HelperApp();
    HelperApp(const HelperApp&) = delete;
    HelperApp& operator=(const HelperApp&) = delete;

    // [ui, after the loop ended] Whether something failed (rather than the
    // plug-in closing the conversation).
    bool Failed() const { return failed_; }

private:
    void OnMessage(const nlohmann::json& message);
    void Configure(const nlohmann::json& message);
    void Quit(bool failed);

    PluginLink link_;
    BrowserWindow window_;
    std::unique_ptr<WebPage> page_;
    std::unique_ptr<WindowVisibility> visibility_;
    bool failed_ = false;
    bool quitting_ = false;
};

}  // namespace cranzel::webview
