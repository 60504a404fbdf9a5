#pragma once
// BrowserContext: the web context every editor's view of the helper shares - one
// network process, one web process, one data store on the user data folder, and the
// page scheme registered once - so that a further editor costs a view, not a browser.
//
// The views are related (they share the web process of the views already open): an
// editor added to a web process costs a few megabytes, where a web process of its own
// costs some forty, whatever the engine's cache and memory-pressure settings. Each
// view keeps its own page, scripts and message handler. What the views share they
// also risk together, so the context looks after it:
//   - a web process that ends takes every page in it along; each page comes back by
//     itself in a new view (WebPage), and the new views are related to one another
//     again, so after the first page's the others join its new process rather than
//     start one each (as a reload of the old views would);
//   - every editor's view is asked each kPingMs for a trivial script's result, so
//     every process that shows a page is watched, and one that stops answering (a page
//     caught in a loop) or answers late too often (a page that keeps it busy with
//     short breaks: responsiveness.h) is ended, and its pages come back;
//   - a web process that grows past a ceiling is ended (memory_ceiling.h), and its
//     pages come back;
//   - a web process is ended when the last editor's view in it goes and no other
//     editor needs it, unless it holds the view kept ready for the next editor and
//     answers well (see below).
// Views made related to one another are taken to share a web process (a "family"):
// the engine puts a view in the process of the view it is related to, and nothing
// else in this context shares a process.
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

#include <functional>
#include <map>
#include <string>

#include <webkit2/webkit2.h>

#include "memory_ceiling.h"
#include "page_scheme.h"
#include "responsiveness.h"

namespace cranzel::webview {

class BrowserContext {
public:
    // [ui] A context keeping its data in `userDataFolder` (nothing on disk when empty).
    explicit BrowserContext(const std::string& userDataFolder);
    ~BrowserContext();
    BrowserContext(const BrowserContext&) = delete;
    BrowserContext& operator=(const BrowserContext&) = delete;

    // How often every editor's view is asked whether its web process answers.
    static constexpr guint kPingMs = 1000;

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

    // [ui] Runs `then` as soon as there is a view whose web process runs (at once
    // when there is one): a view is put in the process of the view it is related to
    // only when that process runs, so a page that comes back after its process ended
    // takes its new view from `then`, and joins the process the first page came back
    // in. The ticket withdraws it (CancelWhenRunning); nothing runs once the context
    // is gone.
    int WhenRunning(std::function<void()> then);
    void CancelWhenRunning(int ticket);

    // [ui] `view` (taken from here) joins or leaves the editors' views; while any is
    // there, the web processes of the editors' views are watched. A view that leaves
    // ends its web process when no other editor's view needs it (see above).
    void Add(WebKitWebView* view);
    void Remove(WebKitWebView* view);

private:
    // What the context knows of each view it made and has not let go.
    struct Known {
        int family = 0;                    // views made related to one another share a web process
        bool alive = true;                 // false once its web process ended
        bool running = false;              // its web process has answered a question
        bool editor = false;               // an editor's view (else the one kept ready)
        bool ending = false;               // its process is being ended by the context
        GCancellable* question = nullptr;  // the ping outstanding, if any
        Responsiveness responsiveness;
    };

    static gboolean OnPing(gpointer self);
    static void OnAnswered(GObject* view, GAsyncResult* result, gpointer self);
    static void OnViewProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean OnMakeReadyView(gpointer self);
    static void OnReadyViewMade(GObject* view, GAsyncResult* result, gpointer self);
    static void OnReadyViewProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    FreshView NewView();
    void PrepareNextView();
    void DropReadyView();
    void Forget(WebKitWebView* view);
    void EndProcessOf(WebKitWebView* view);
    bool EditorInFamily(int family) const;
    static int64_t NowMs();
    void StopPinging();
    bool HasRunningView() const;
    void MakeReadyViewNow();
    void RunWaiting();

    WebKitWebContext* context_;
    PageScheme scheme_;
    std::map<WebKitWebView*, Known> known_;
    int editors_ = 0;
    int lastFamily_ = 0;
    FreshView ready_{nullptr, nullptr};  // the view kept for the next editor, if any
    bool readyMade_ = false;             // its page is made in the web process
    GCancellable* readyQuestion_ = nullptr;
    guint readySource_ = 0;
    guint pingSource_ = 0;
    MemoryCeiling memoryCeiling_;
    std::map<int, std::function<void()>> waiting_;  // WhenRunning's, by ticket
    int lastTicket_ = 0;
};

}  // namespace cranzel::webview
