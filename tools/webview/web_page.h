#pragma once
// WebPage: one editor's web view and everything it is configured with - its folder
// under the page scheme of the shared web context, the settings, the page-side
// scripts and the message handler behind window.chrome.webview.postMessage - plus
// the page's events: messages, navigation decisions, loads, new-window requests,
// script results and downloads.
//
// The view is one the shared web context kept ready or makes anew, and the views of
// a context share one web process (browser_context.h). A page whose process ends (a
// crash, the system's memory killer, a hang ended by the context) is shown again by
// itself, in a new view the context makes beside the others: it loads anew and the
// plug-in gives it its description and values as on every load. (Reloaded in its old
// view, each page would get a web process of its own.)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

namespace cranzel::webview {

class BrowserContext;
class PluginLink;
class Downloads;
class PageZoom;
class UserGestures;

struct PageSettings {
    std::string userDataFolder;  // empty: keep nothing on disk
    bool devTools = false;       // context menu and developer tools
    bool opaque = true;          // false: the page's background is transparent
    std::vector<std::string> scripts;
};

class WebPage {
public:
    // [ui] A view in `context`, which outlives it. `onNewView` runs whenever the
    // page has moved to a new view (Widget() is then the new one), for the window to
    // show it in place of the old.
    WebPage(const PageSettings& settings, BrowserContext& context, PluginLink& link,
            std::function<void()> onNewView = {});
    ~WebPage();
    WebPage(const WebPage&) = delete;
    WebPage& operator=(const WebPage&) = delete;

    // [ui] The web view, for the window to hold.
    GtkWidget* Widget() const { return GTK_WIDGET(view_); }

    // [ui] Serves `folder` under the page host and loads `uri`.
    void Navigate(const std::string& folder, const std::string& uri);
    // [ui] Shows the document text `html`.
    void ShowHtml(const std::string& html);
    // [ui] Runs `script`; a non-zero `id` is answered with "scriptResult".
    void RunScript(int64_t id, const std::string& script);
    // [ui] The page's zoom, exactly (see page_zoom.h); ignored unless positive.
    void SetZoom(double zoom);
    // [ui] Whether anyone can see the page; a hidden page is told so (its
    // visibilitychange fires) and the engine stops rendering it.
    void SetShown(bool shown);

private:
    static gboolean OnScriptMessage(WebKitUserContentManager* manager, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer self);
    static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);
    static GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer self);
    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri, GError* error, gpointer self);
    static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                  WebKitHitTestResult* hit, gpointer self);
    static void OnScriptDone(GObject* view, GAsyncResult* result, gpointer request);
    static void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer self);
    static gboolean OnReloadDue(gpointer self);
    void OpenElsewhere(const std::string& uri, bool userGesture);
    void ShowAgain();
    // Takes a view from the context and gives it everything the page's view has.
    void TakeView();
    // Lets the view go, and everything that was given to it.
    void DropView();

    PluginLink& link_;
    BrowserContext& context_;
    PageSettings settings_;
    std::function<void()> onNewView_;
    bool devTools_;
    WebKitUserContentManager* content_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<PageZoom> zoom_;
    std::unique_ptr<UserGestures> gestures_;
    bool loadFailed_ = false;
    // What every new view is given again.
    std::string folder_;       // served under the page host
    double zoomFactor_ = 0.0;  // none asked for yet
    bool shown_ = true;
    // What the view shows, to show it again after its process ended: the plug-in's
    // document text, or (empty) the address the view was at.
    std::string html_;
    // The address asked for until its load commits: a process that ends before then
    // leaves the view at the document it showed before, which a reload would show.
    std::string uncommittedUri_;
    std::string committedUri_;  // the address of the document shown
    gint64 lastReload_ = 0;     // monotonic time of the last reload after an ended process
    guint reloadSource_ = 0;
    int waitTicket_ = 0;  // waiting for a running web process to come back in
};

}  // namespace cranzel::webview
