#pragma once
// IWebView: the framework's web view host. It embeds a browser in the window the
// host gives the editor and turns what happens in the page into virtual operations
// whose defaults work without any page. The editor delegate replaces the page
// notifications (slots 1 to 3); the plug-in replaces the download answers (5 to 8).
// Slot order (0 is the destructor) is fixed: keep declarations in order.
//
// 1. The editor opens: OpenBrowser(parent) returns at once; OnBrowserReady follows,
//    from which the owner sizes the browser and makes its first navigation.
// 2. Each successful navigation raises OnPageLoaded; every navigation first asks
//    AllowNavigation.
// 3. The page calls IPlugSendMsg(value): OnPageMessage receives the value's JSON text.
// 4. The owner talks to the page with RunScript; scripts run before the browser is
//    ready or after it closed are dropped and their completions never called.
// 5. A download asks AllowDownloadOfType and ChooseDownloadPath, then reports
//    OnDownloadProgress and one of OnDownloadFinished or OnDownloadFailed.
// 6. The editor closes: CloseBrowser; nothing of that browser is reported afterwards.
//
// Threads: everything, operations and notifications, runs on the host's UI thread.
// Texts are UTF-8.

#include <cstdint>
#include <memory>
#include <string>

#include "webview/browser_host.h"

namespace cranzel {

class IWebView {
public:
    // The page-side scripts injected into every document at its start, in this order.
    static constexpr const char* kPageScripts[3] = {
        "function IPlugSendMsg(m) {window.chrome.webview.postMessage(m)};",
        "document.addEventListener('keydown', function(e) { if(document.activeElement.type != \"text\") { "
        "IPlugSendMsg({'msg': 'SKPFUI', 'keyCode': e.keyCode, 'utf8': e.key, 'S': e.shiftKey, 'C': e.ctrlKey, "
        "'A': e.altKey, 'isUp': false}); }});",
        "document.addEventListener('keyup', function(e) { if(document.activeElement.type != \"text\") { "
        "IPlugSendMsg({'msg': 'SKPFUI', 'keyCode': e.keyCode, 'utf8': e.key, 'S': e.shiftKey, 'C': e.ctrlKey, "
        "'A': e.altKey, 'isUp': true}); }});",
    };

    IWebView();
    // [ui] CloseBrowser, then the browser host goes.
    virtual ~IWebView();  // slot 0
    IWebView(const IWebView&) = delete;
    IWebView& operator=(const IWebView&) = delete;

    // [ui] The browser exists and is configured. Does nothing here.
    virtual void OnBrowserReady();  // 1
    // [ui] A navigation completed successfully. Does nothing here.
    virtual void OnPageLoaded();  // 2
    // [ui] The page posted a value; `json` is its JSON text. Does nothing here.
    virtual void OnPageMessage(const std::string& json);  // 3
    // [ui] A navigation to `url` is starting; false cancels it. True here.
    virtual bool AllowNavigation(const std::string& url);  // 4
    // [ui] A download of `mimeType` is starting; false cancels it. False here.
    virtual bool AllowDownloadOfType(const std::string& mimeType);  // 5
    // [ui] Where to save a download the browser proposes to save at `proposedPath`;
    // `localPath` (empty on entry) receives the path. Here: the proposed file name in
    // the user's desktop folder.
    virtual void ChooseDownloadPath(const std::string& proposedPath, std::string& localPath);  // 6
    // [ui] A download was saved at `path`. Does nothing here.
    virtual void OnDownloadFinished(const std::string& path);  // 7
    // [ui] A download to `path` failed or was cancelled. Does nothing here.
    virtual void OnDownloadFailed(const std::string& path);  // 8
    // [ui] A download has `received` of `total` bytes (total -1: unknown). Does nothing here.
    virtual void OnDownloadProgress(int64_t received, int64_t total);  // 9

    // Operations, each forwarded to the browser host (see webview/browser_host.h).
    // [ui] Starts the browser in `parent` and returns `parent` at once.
    void* OpenBrowser(void* parent);
    // [ui] Closes the browser; harmless when there is none.
    void CloseBrowser();
    // [ui] Places the browser at logical coordinates times `scale` (the editor's
    // scale), which is also the page's zoom: CSS pixels are logical pixels.
    void SetBrowserBounds(float x, float y, float width, float height, float scale);
    // [ui, browser ready] Shows a local file through the page host.
    void NavigateToFile(const std::string& path);
    // [ui, browser ready] Shows the given document text.
    void NavigateToHtml(const std::string& html);
    // [ui, browser ready] Runs a script in the page; `completion` may be empty.
    void RunScript(const std::string& script, ScriptCompletion completion);

    // Whether the browser offers its context menu and developer tools; false unless
    // the owner enables them before the browser is opened.
    bool DevToolsEnabled() const noexcept { return devToolsEnabled_; }

protected:
    void SetDevToolsEnabled(bool enabled) noexcept { devToolsEnabled_ = enabled; }
    // The platform object, for owners that set its options (helper path, DPI source).
    BrowserHost& Browser() noexcept { return *browserHost_; }
    const BrowserHost& Browser() const noexcept { return *browserHost_; }

private:
    std::unique_ptr<BrowserHost> browserHost_;
    bool devToolsEnabled_ = false;
};

}  // namespace cranzel
