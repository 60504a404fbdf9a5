#pragma once
// PageScheme: serves the page's folder under <scheme>://<host>/ to the web view.
// The scheme is registered secure and CORS-enabled, so that the page's ES modules and
// fetch calls load from it like from an https origin.

#include <string>

#include <webkit2/webkit2.h>

namespace cranzel::webview {

class PageScheme {
public:
    // [ui] Registers the scheme on `context`; the object must outlive it.
    explicit PageScheme(WebKitWebContext* context);
    PageScheme(const PageScheme&) = delete;
    PageScheme& operator=(const PageScheme&) = delete;

    // [ui] The folder whose files are served from now on; empty serves nothing.
    void MapFolder(std::string folder) { folder_ = std::move(folder); }

private:
    static void OnRequest(WebKitURISchemeRequest* request, gpointer self);
    void Answer(WebKitURISchemeRequest* request);

    std::string folder_;
};

}  // namespace cranzel::webview
