#pragma once
// BrowserHost: the platform's browser behind an IWebView (one per IWebView).
//
// It owns the browser's lifetime inside the parent window the host gave the editor,
// configures it, and raises the owner's notifications and questions. On Linux the
// browser runs in the helper program cranzel-webview beside the module, so that the
// host process never loads a toolkit of the browser's own; every event reaches the
// owner on the host's UI thread through the host's run loop.
//
// States: Idle (no parent) -> OpenBrowser -> Starting -> Ready (OnBrowserReady) ->
// CloseBrowser -> Closed (the parent is kept) -> OpenBrowser starts afresh. A helper
// that dies or never starts leaves Starting or Ready for Closed, and the editor area
// stays empty. NavigateToFile, NavigateToHtml and RunScript act only in Ready;
// SetBrowserBounds stores in every state and applies while a browser is coming or there.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cranzel {

class IWebView;

// Receives a script's result as JSON text.
using ScriptCompletion = std::function<void(const std::string& resultJson)>;

// Physical pixels of the parent window.
struct BrowserBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    friend bool operator==(const BrowserBounds&, const BrowserBounds&) = default;
};

class BrowserHost {
public:
    explicit BrowserHost(IWebView& owner);
    ~BrowserHost();
    BrowserHost(const BrowserHost&) = delete;
    BrowserHost& operator=(const BrowserHost&) = delete;

    // [ui] Starts the browser inside `parent` (an X11 window ID on Linux) and returns
    // `parent` at once; OnBrowserReady follows once the browser exists.
    void* OpenBrowser(void* parent);
    // [ui] Closes and releases the browser; nothing it started reports afterwards.
    void CloseBrowser();
    // [ui] Stores the browser's rectangle for logical coordinates at `scale` (each
    // edge the ceiling of its scaled value, right and bottom one pixel beyond) and
    // applies it with `scale` as the page's zoom: one CSS pixel of the page is one
    // logical pixel. The platform undoes any scaling its engine adds on its own, so
    // the page is zoomed by `scale` exactly. An unusable scale counts as 1.
    void SetBrowserBounds(float x, float y, float width, float height, float scale);
    // [ui, Ready] Serves the folder of `path` under the page host and shows its file.
    void NavigateToFile(const std::string& path);
    // [ui, Ready] Shows the document text `html`.
    void NavigateToHtml(const std::string& html);
    // [ui, Ready] Runs `script` in the page; `completion` (may be empty) receives the result.
    void RunScript(const std::string& script, ScriptCompletion completion);

    // [ui] Whether the browser exists (Ready).
    bool BrowserExists() const;
    // [ui] The rectangle last stored by SetBrowserBounds; all zero before.
    BrowserBounds Bounds() const;
    // [ui] The parent of the last OpenBrowser (kept after CloseBrowser), or null.
    void* ParentWindow() const;

    // Options of the platform object, for owners and tests.
    // [ui] The helper program to start; empty (the default): cranzel-webview in the
    // folder of the module that holds this code.
    void SetHelperPath(std::string path);
    // [ui] The process id of the running helper, or -1.
    int HelperProcessId() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cranzel
