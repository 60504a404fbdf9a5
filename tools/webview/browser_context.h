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
//
// An editor's first frame should not wait for the engine: a new view's page has to be
// made in the web process before the view can load anything, and with no view left
// the web process ends and the next editor waits for a new one to start (some
// 300 ms, where a page loads in some 50). So the context keeps one view ready ahead of
// the next editor: made a while after each editor took one (out of the way of the
// page that editor is loading), its page made in the web process by a script in a
// world of its own. An editor takes it and gives it its own scripts, handler and
// settings; it has shown no document and holds no history. Kept after the last
// editor, it also keeps the web process for the helper's linger time, so an editor
// reopened then starts warm.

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

    // How long after an editor took a view the next one is made: once that editor's
    // page has painted, as a rule, so the two do not take turns in the web process.
    static constexpr guint kNextViewDelayMs = 500;

    // A view of this context with a user content manager of its own that nothing has
    // been added to; both references are the caller's. Its settings are those every
    // editor's view has; the editor adds its own.
    struct FreshView {
        WebKitWebView* view;
        WebKitUserContentManager* content;
    };
    // [ui] The view kept ready, when its page is made, else a new one; either
    // joins the web process of the views there are.
    FreshView TakeView();

    // [ui] `view` (taken from here) joins or leaves the editors' views; while any is
    // there, a hang of the web process is watched.
    void Add(WebKitWebView* view);
    void Remove(WebKitWebView* view);

private:
    static gboolean OnPing(gpointer self);
    static void OnAnswered(GObject* view, GAsyncResult* result, gpointer self);
    static gboolean OnMakeReadyView(gpointer self);
    static void OnReadyViewMade(GObject* view, GAsyncResult* result, gpointer self);
    static void OnReadyViewProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    FreshView NewView();
    void PrepareNextView();
    void DropReadyView();

    WebKitWebContext* context_;
    PageScheme scheme_;
    std::vector<WebKitWebView*> views_;
    FreshView ready_{nullptr, nullptr};  // the view kept for the next editor, if any
    bool readyMade_ = false;             // its page is made in the web process
    GCancellable* readyQuestion_ = nullptr;
    guint readySource_ = 0;
    guint pingSource_ = 0;
    GCancellable* pings_ = nullptr;  // the question outstanding, if any
    gint64 askedAt_ = 0;             // monotonic time it was asked
};

}  // namespace cranzel::webview
