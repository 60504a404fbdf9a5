#pragma once
// BrowserContext: the web context every editor's view of the helper shares - one
// network process, one data store on the user data folder, and the page scheme
// registered once - so that a further editor costs a view and its web process, not a
// whole browser.
//
// The engine's caches are kept to what a page that is its own application needs: no
// back-forward cache, a small memory cache (the page loads its few files once).

#include <string>

#include <webkit2/webkit2.h>

#include "page_scheme.h"

namespace cranzel::webview {

class BrowserContext {
public:
    // [ui] A context keeping its data in `userDataFolder` (nothing on disk when empty).
    explicit BrowserContext(const std::string& userDataFolder);
    ~BrowserContext();
    BrowserContext(const BrowserContext&) = delete;
    BrowserContext& operator=(const BrowserContext&) = delete;

    WebKitWebContext* Context() const { return context_; }
    // The page scheme, which serves each view the folder mapped for it.
    PageScheme& Scheme() { return scheme_; }

private:
    WebKitWebContext* context_;
    PageScheme scheme_;
};

}  // namespace cranzel::webview
