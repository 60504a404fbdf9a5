#pragma once
// PageScheme: serves the page's folder under <scheme>://<host>/ to the web views of
// one web context, each view the folder its editor mapped for it. The scheme is
// registered secure and CORS-enabled, so that the page's ES modules and fetch calls
// load from it like from an https origin.

#include <string>
#include <unordered_map>

#include <webkit2/webkit2.h>

namespace cranzel::webview {

class PageScheme {
public:
    // [ui] Registers the scheme on `context`; the object must outlive it.
    explicit PageScheme(WebKitWebContext* context);
    PageScheme(const PageScheme&) = delete;
    PageScheme& operator=(const PageScheme&) = delete;

    // [ui] The folder whose files `view` is served from now on; empty serves nothing.
    void MapFolder(WebKitWebView* view, std::string folder) { folders_[view] = std::move(folder); }
    // [ui] `view` goes away: nothing is served to it any more.
    void Forget(WebKitWebView* view) { folders_.erase(view); }

private:
    static void OnRequest(WebKitURISchemeRequest* request, gpointer self);
    void Answer(WebKitURISchemeRequest* request);
    // The folder mapped for the view that asks; empty when none.
    std::string FolderFor(WebKitURISchemeRequest* request) const;

    std::unordered_map<WebKitWebView*, std::string> folders_;
};

}  // namespace cranzel::webview
