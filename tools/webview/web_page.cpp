#include "web_page.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "browser_context.h"
#include "downloads.h"
#include "webview/json_limits.h"
#include "glib_callback.h"
#include "gobject_ref.h"
#include "open_uri.h"
#include "page_zoom.h"
#include "webview/linux_webview_protocol.h"
#include "webview/page_origin.h"
#include "plugin_link.h"
#include "user_gestures.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

namespace {

constexpr const char* kHandlerName = "cranzel";
// The least time between two reloads of a page whose process ended.
constexpr gint64 kReloadPauseMicroseconds = G_USEC_PER_SEC;
// The script world of the bridge below: page scripts never run in it, so they cannot
// reach the message handler registered there.
constexpr const char* kBridgeWorld = "cranzel-bridge";

// The page-side scripts post through window.chrome.webview.postMessage; this shim
// gives them that name in every frame. The value travels as its JSON text made in
// the page (with the page's own member order, which a structured clone would not
// keep); what JSON cannot hold goes as null; a text over the page message bound is
// dropped here already. The text is handed to the bridge as an event on the frame's
// own document.
std::string PostMessageShim() {
    return "(function() {"
           " var stringify = JSON.stringify, dispatch = EventTarget.prototype.dispatchEvent;"
           " var PostEvent = CustomEvent, root = document;"
           " window.chrome = window.chrome || {};"
           " window.chrome.webview = { postMessage: function(message) {"
           "  var text = stringify(message);"
           "  if (text === undefined) text = 'null';"
           "  if (text.length > " +
           std::to_string(kMaxPageMessageBytes) +
           ") return;"
           "  dispatch.call(root, new PostEvent('cranzel-post-message', { detail: text })); } };"
           "})();";
}

// How many of its messages the bridge below has on their way to the helper at most,
// and how much text (in UTF-16 units, as the page counts) it keeps waiting behind them.
constexpr int kBridgeMessagesInFlight = 16;
constexpr std::size_t kBridgeMaxWaitingLength = std::size_t{1} << 20;

// The only way to the message handler: injected into the top frame only, in a world
// of its own, and listening only while that frame shows the page's own origin. A
// frame of another origin can neither reach the top frame's document nor run code in
// this world, so nothing it posts gets through.
//
// Each post is answered once the helper has taken it, and the bridge has at most
// kBridgeMessagesInFlight unanswered: a page posting faster than the helper takes its
// messages fills a queue here, in the page's own process, where the oldest give way to
// the newest beyond kBridgeMaxWaitingLength. The engine's own channel to the helper
// then never holds more than a few messages, and what the page said last still
// arrives.
std::string Bridge() {
    return "(function() {"
           " if (location.protocol !== '" +
           std::string(protocol::kPageScheme) + ":' || location.host !== '" + std::string(protocol::kPageHost) +
           "') return;"
           " var handler = window.webkit.messageHandlers." +
           kHandlerName +
           ";"
           " var waiting = [], first = 0, waitingLength = 0, inFlight = 0;"
           " function take() {"
           "  var text = waiting[first]; waiting[first++] = undefined; waitingLength -= text.length;"
           "  if (first === waiting.length || first > 4096) { waiting = waiting.slice(first); first = 0; }"
           "  return text; }"
           " function pass() {"
           "  while (inFlight < " +
           std::to_string(kBridgeMessagesInFlight) +
           " && first < waiting.length) {"
           "   ++inFlight; handler.postMessage(take()).then(passed, passed); } }"
           " function passed() { --inFlight; pass(); }"
           " document.addEventListener('cranzel-post-message', function(event) {"
           "  var text = event.detail;"
           "  if (typeof text !== 'string' || text.length > " +
           std::to_string(kMaxPageMessageBytes) +
           ") return;"
           "  waiting.push(text); waitingLength += text.length;"
           "  while (waitingLength > " +
           std::to_string(kBridgeMaxWaitingLength) +
           ") take();"
           "  pass(); });"
           "})();";
}

// The JSON text of a value; values JSON cannot hold (undefined, functions, cycles)
// count as null.
std::string JsonText(JSCValue* value) {
    gchar* text = value ? jsc_value_to_json(value, 0) : nullptr;
    if (JSCContext* context = value ? jsc_value_get_context(value) : nullptr) jsc_context_clear_exception(context);
    if (!text) return "null";
    std::string json = text;
    g_free(text);
    return json;
}

// The posted text whole, NULs included (a C string would end at the first one and
// pass on less than was posted).
std::string PostedText(JSCValue* value) {
    GBytes* bytes = jsc_value_to_string_as_bytes(value);
    if (!bytes) return {};
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    std::string text = size > 0 ? std::string(data, size) : std::string();
    g_bytes_unref(bytes);
    return text;
}

void AddScript(WebKitUserContentManager* manager, const char* source) {
    WebKitUserScript* script = webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

void AddBridge(WebKitUserContentManager* manager) {
    const std::string source = Bridge();
    WebKitUserScript* script =
        webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kBridgeWorld, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager, script);
    webkit_user_script_unref(script);
}

bool IsUserGesture(WebKitNavigationAction* action) {
    return action && webkit_navigation_action_is_user_gesture(action);
}

bool IsUserGesture(WebKitPolicyDecision* decision) {
    return IsUserGesture(
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision)));
}

// Addresses a frame may show: the page's own origin (its blobs included, which
// downloads use) and the empty documents frames start with.
bool MayNavigateTo(const std::string& uri) { return platform::MayShowInEditor(protocol::kPageScheme, uri); }

std::string RequestUri(WebKitPolicyDecision* decision) {
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

void ReapOpener(GPid pid, gint, gpointer) { g_spawn_close_pid(pid); }

// The page's title names the helper's window, as a browser names its own: whatever
// lists or inspects windows sees which page the editor shows.
void MirrorTitle(WebKitWebView* view, GParamSpec*, gpointer) {
    GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(view));
    if (!GTK_IS_WINDOW(window)) return;
    const char* title = webkit_web_view_get_title(view);
    gtk_window_set_title(GTK_WINDOW(window), title ? title : "");
}

struct ScriptRequest {
    WebPage* page;
    PluginLink* link;
    int64_t id;
};

}  // namespace

WebPage::WebPage(const PageSettings& settings, BrowserContext& context, PluginLink& link,
                 std::function<void()> onNewView)
    : link_(link),
      context_(context),
      settings_(settings),
      onNewView_(std::move(onNewView)),
      devTools_(settings.devTools),
      cancellable_(g_cancellable_new()) {
    TakeView();
}

WebPage::~WebPage() {
    if (reloadSource_) g_source_remove(reloadSource_);
    if (waitTicket_) context_.CancelWhenRunning(waitTicket_);
    g_cancellable_cancel(cancellable_);
    DropView();
    g_object_unref(cancellable_);
}

void WebPage::TakeView() {
    const BrowserContext::FreshView fresh = context_.TakeView();
    view_ = fresh.view;
    content_ = fresh.content;
    // What the view runs from the next document on: it has shown only the empty one.
    AddScript(content_, PostMessageShim().c_str());
    AddBridge(content_);
    for (const std::string& script : settings_.scripts) AddScript(content_, script.c_str());
    g_signal_connect(content_, "script-message-with-reply-received::cranzel", Callback(&WebPage::OnScriptMessage),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(content_, kHandlerName, kBridgeWorld);

    webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), settings_.devTools);
    downloads_ = std::make_unique<Downloads>(context_.Context(), view_, link_);
    context_.Add(view_);
    zoom_ = std::make_unique<PageZoom>(view_, content_);
    if (zoomFactor_ > 0.0) zoom_->Set(zoomFactor_);
    gestures_ = std::make_unique<UserGestures>(GTK_WIDGET(view_));
    if (!settings_.opaque) {
        const GdkRGBA transparent{0.0, 0.0, 0.0, 0.0};
        webkit_web_view_set_background_color(view_, &transparent);
    }
    if (!folder_.empty()) context_.Scheme().MapFolder(view_, folder_);
    gtk_widget_set_child_visible(GTK_WIDGET(view_), shown_);

    g_signal_connect(view_, "decide-policy", Callback(&WebPage::OnDecidePolicy), this);
    g_signal_connect(view_, "load-changed", Callback(&WebPage::OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", Callback(&WebPage::OnLoadFailed), this);
    g_signal_connect(view_, "context-menu", Callback(&WebPage::OnContextMenu), this);
    g_signal_connect(view_, "create", Callback(&WebPage::OnCreate), this);
    g_signal_connect(view_, "notify::title", Callback(&MirrorTitle), this);
    g_signal_connect(view_, "web-process-terminated", Callback(&WebPage::OnProcessEnded), this);
}

void WebPage::DropView() {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    context_.Remove(view_);
    downloads_.reset();
    zoom_.reset();
    gestures_.reset();
    context_.Scheme().Forget(view_);
    g_object_unref(std::exchange(view_, nullptr));
    g_object_unref(std::exchange(content_, nullptr));
}

void WebPage::Navigate(const std::string& folder, const std::string& uri) {
    folder_ = folder;
    context_.Scheme().MapFolder(view_, folder);
    html_.clear();
    uncommittedUri_ = uri;
    webkit_web_view_load_uri(view_, uri.c_str());
}

// The plug-in's own text, shown as a document of the page's origin (so that the
// injected scripts may post from it as from the page).
void WebPage::ShowHtml(const std::string& html) {
    const std::string base = std::string(protocol::kPageScheme) + "://" + std::string(protocol::kPageHost) + "/";
    html_ = html;
    uncommittedUri_.clear();
    webkit_web_view_load_html(view_, html.c_str(), base.c_str());
}

void WebPage::OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    auto* page = static_cast<WebPage*>(self);
    if (page->reloadSource_ || page->waitTicket_) return;  // a reload is due already
    // A page whose process ends again and again is shown again at most once per
    // pause, so a page that cannot live costs a restart per pause, not a busy loop.
    // Never from inside the view's own signal: the view is replaced.
    const gint64 since = g_get_monotonic_time() - page->lastReload_;
    const gint64 wait = page->lastReload_ == 0 ? 0 : std::max<gint64>(0, kReloadPauseMicroseconds - since);
    page->reloadSource_ = g_timeout_add(static_cast<guint>((wait + 999) / 1000), &WebPage::OnReloadDue, page);
}

gboolean WebPage::OnReloadDue(gpointer self) {
    auto* page = static_cast<WebPage*>(self);
    page->reloadSource_ = 0;
    page->waitTicket_ = page->context_.WhenRunning([page] {
        page->waitTicket_ = 0;
        page->ShowAgain();
    });
    return G_SOURCE_REMOVE;
}

void WebPage::ShowAgain() {
    lastReload_ = g_get_monotonic_time();
    // The address the old view was at, unless a load it was asked for never committed:
    // the view then still shows the document it had before.
    const std::string uri = !uncommittedUri_.empty() ? uncommittedUri_ : committedUri_;
    DropView();
    TakeView();
    if (onNewView_) onNewView_();
    if (!html_.empty()) {
        ShowHtml(std::string(html_));
    } else if (!uri.empty()) {
        uncommittedUri_ = uri;
        webkit_web_view_load_uri(view_, uri.c_str());
    }
}

void WebPage::RunScript(int64_t id, const std::string& script) {
    if (id == 0) {
        webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                            cancellable_, nullptr, nullptr);
        return;
    }
    // Ownership passes through the callback's user data and back.
    auto request = std::make_unique<ScriptRequest>(ScriptRequest{this, &link_, id});
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr,
                                        cancellable_, &WebPage::OnScriptDone, request.release());
}

void WebPage::OnScriptDone(GObject* view, GAsyncResult* result, gpointer data) {
    std::unique_ptr<ScriptRequest> request(static_cast<ScriptRequest*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
        g_error_free(error);
        return;  // the page is going away
    }
    json answer{{protocol::kKind, protocol::kScriptResult}, {"id", request->id}};
    if (value) {
        answer["json"] = JsonText(value);
        g_object_unref(value);
    }
    if (error) g_error_free(error);
    // A script that threw has no result text: the plug-in drops its completion.
    request->link->Send(answer);
}

void WebPage::SetZoom(double zoom) {
    if (zoom > 0.0 && std::isfinite(zoom)) zoomFactor_ = zoom;
    zoom_->Set(zoom);
}

void WebPage::SetShown(bool shown) {
    shown_ = shown;
    // Unmapping the view (its allocation stays) is what the engine reads as hidden.
    gtk_widget_set_child_visible(GTK_WIDGET(view_), shown);
}

gboolean WebPage::OnScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply*,
                                  gpointer self) {
    // Returning answers the bridge's post (with undefined): it may send the next.
    auto* page = static_cast<WebPage*>(self);
    // Only the bridge reaches the handler, and it posts only from the top frame of the
    // page's origin; the view's address is checked all the same.
    const char* shown = webkit_web_view_get_uri(page->view_);
    if (!shown || !protocol::IsPageAddress(shown)) return TRUE;
    if (!value || !jsc_value_is_string(value)) return TRUE;
    std::string text = PostedText(value);
    // UTF-8 may be longer than the page's count. A text with a NUL is refused whole.
    if (text.size() > kMaxPageMessageBytes || JsonTextHoldsNul(text)) return TRUE;
    page->link_.SendPageMessage(std::move(text));
    return TRUE;
}

gboolean WebPage::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self) {
    auto* page = static_cast<WebPage*>(self);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
            // No frame leaves the page's origin: a web address the user follows opens on
            // the desktop, as a new window would; everything else elsewhere is refused.
            if (const std::string uri = RequestUri(decision); !MayNavigateTo(uri)) {
                const bool followed = IsUserGesture(decision);
                webkit_policy_decision_ignore(decision);
                page->OpenElsewhere(uri, followed);
                return TRUE;
            }
            // Pending until the owner answers; WebKit waits while we hold the decision.
            auto held = std::make_shared<GObjectRef>(decision);
            page->link_.Ask({{protocol::kKind, protocol::kAllowNavigation}, {"uri", RequestUri(decision)}},
                            [held](const json& answer) {
                                auto* pending = held->As<WebKitPolicyDecision>();
                                if (protocol::BoolMember(answer, "allow"))
                                    webkit_policy_decision_use(pending);
                                else
                                    webkit_policy_decision_ignore(pending);
                            });
            return TRUE;
        }
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
            const bool followed = IsUserGesture(decision);
            const std::string uri = RequestUri(decision);
            webkit_policy_decision_ignore(decision);
            page->OpenElsewhere(uri, followed);
            return TRUE;
        }
        default: return FALSE;  // responses: WebKit's own choice (show or download)
    }
}

GtkWidget* WebPage::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
    WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    static_cast<WebPage*>(self)->OpenElsewhere(uri ? uri : "", IsUserGesture(action));
    return nullptr;
}

// No second browser window ever: a web address goes to the desktop's browser when the
// user asked for it (a gesture to the engine that takes a press of the user's), every
// other scheme is refused.
void WebPage::OpenElsewhere(const std::string& uri, bool userGesture) {
    if (!platform::IsWebAddress(uri) || !userGesture || !gestures_->Take()) return;
    const pid_t opener = platform::OpenWebAddress(uri);
    if (opener > 0) g_child_watch_add(opener, &ReapOpener, nullptr);
}

void WebPage::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* page = static_cast<WebPage*>(self);
    if (event == WEBKIT_LOAD_STARTED) {
        page->loadFailed_ = false;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
        page->uncommittedUri_.clear();
        // Kept here: a view whose process ended no longer says where it was.
        const char* uri = webkit_web_view_get_uri(page->view_);
        page->committedUri_ = uri ? uri : "";
    } else if (event == WEBKIT_LOAD_FINISHED && !page->loadFailed_) {
        page->link_.Send({{protocol::kKind, protocol::kLoaded}});
    }
}

gboolean WebPage::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self) {
    static_cast<WebPage*>(self)->loadFailed_ = true;
    // No error page of WebKit's own: its load would be reported as a page load.
    return TRUE;
}

gboolean WebPage::OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self) {
    return static_cast<WebPage*>(self)->devTools_ ? FALSE : TRUE;
}

}  // namespace cranzel::webview
