#pragma once
// BrowserContext: the web context every editor's view of the helper shares - one
// network process, one web process, one data store on the user data folder, and the
// page scheme registered once - so that a further editor costs a view, not a browser.
//
// The views are related (they share the web process of the views already open): an
// editor added to a web process costs a few megabytes, where a web process of its own
// costs some forty, whatever the engine's cache and memory-pressure settings. Each
// view keeps its own page, scripts and message handler. What the views share they
// also risk together, so the context looks after it: a web process that ends takes
// every page with it and each is shown again by itself (WebPage), and one that stops
// answering (a page caught in a loop) is ended so the others come back: every
// kPingMs the process is asked for a trivial script's result, and a process that has
// left the question unanswered for kHangLimitMs is ended.
//
// The engine's caches are kept to what a page that is its own application needs: no
// back-forward cache, a small memory cache (the page loads its few files once).

#include <string>
#include <vector>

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

    // How often the shared web process is asked whether it answers, and how long it
    // may leave the question unanswered before it is ended.
    static constexpr guint kPingMs = 1000;
    // Long enough for a page that is busy a few seconds (loading, a burst of work),
    // short enough that the other editors come back soon.
    static constexpr gint64 kHangLimitMs = 10000;

    WebKitWebContext* Context() const { return context_; }
    // The page scheme, which serves each view the folder mapped for it.
    PageScheme& Scheme() { return scheme_; }

    // [ui] A view of this context to relate a new one to (it joins that view's web
    // process), or null when there is none.
    WebKitWebView* RelatedView() const { return views_.empty() ? nullptr : views_.front(); }
    // [ui] `view` joins or leaves the context; while any view is there, a hang of the
    // web process is watched.
    void Add(WebKitWebView* view);
    void Remove(WebKitWebView* view);

private:
    static gboolean OnPing(gpointer self);
    static void OnAnswered(GObject* view, GAsyncResult* result, gpointer self);

    WebKitWebContext* context_;
    PageScheme scheme_;
    std::vector<WebKitWebView*> views_;
    guint pingSource_ = 0;
    GCancellable* pings_ = nullptr;  // the question outstanding, if any
    gint64 askedAt_ = 0;             // monotonic time it was asked
};

}  // namespace cranzel::webview
