#include "browser_context.h"

#include <utility>

#include "glib_callback.h"

namespace cranzel::webview {

namespace {

// The script world of the context's own questions to a view (whether its process
// answers, whether its page is made): apart from the page's own, so the page neither
// sees nor disturbs them.
constexpr const char* kPingWorld = "cranzel-ping";

// Asks `view`'s page for a trivial script's result in the context's own world;
// `answered` receives it (see AnswerOf).
void AskView(WebKitWebView* view, GCancellable* cancellable, GAsyncReadyCallback answered, gpointer self) {
    webkit_web_view_evaluate_javascript(view, "0", 1, kPingWorld, nullptr, cancellable, answered, self);
}

enum class Answer { kGiven, kFailed, kCancelled };

// How a question AskView asked came out.
Answer AnswerOf(GObject* view, GAsyncResult* result) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    const Answer answer = value                                                               ? Answer::kGiven
                          : error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED) ? Answer::kCancelled
                                                                                              : Answer::kFailed;
    if (value) g_object_unref(value);
    if (error) g_error_free(error);
    return answer;
}

WebKitWebContext* NewContext(const std::string& userDataFolder) {
    WebKitWebsiteDataManager* data =
        userDataFolder.empty()
            ? webkit_website_data_manager_new_ephemeral()
            : webkit_website_data_manager_new("base-data-directory", userDataFolder.c_str(), "base-cache-directory",
                                              (userDataFolder + "/cache").c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

}  // namespace

BrowserContext::BrowserContext(const std::string& userDataFolder)
    : context_(NewContext(userDataFolder)), scheme_(context_) {}

BrowserContext::~BrowserContext() {
    if (readySource_) g_source_remove(readySource_);
    DropReadyView();
    if (pingSource_) g_source_remove(pingSource_);
    if (pings_) {
        g_cancellable_cancel(pings_);
        g_object_unref(pings_);
    }
    g_object_unref(context_);
}

BrowserContext::FreshView BrowserContext::NewView() {
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_enable_javascript(settings, TRUE);
    // Only a gesture may open a window: the engine's own check comes before the page's
    // new-window decision, which asks the user's press as well.
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Without a GPU the engine's compositor renders through software GL on every core;
    // the page draws little, and painting it directly costs a fraction of that.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // Related to a view there is, the view joins its web process.
    WebKitWebView* related = views_.empty() ? ready_.view : views_.front();
    gpointer view = related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                           content, "settings", settings, nullptr)
                            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                           content, "settings", settings, nullptr);
    g_object_unref(settings);
    g_object_ref_sink(view);
    return {WEBKIT_WEB_VIEW(view), content};
}

BrowserContext::FreshView BrowserContext::TakeView() {
    FreshView taken{nullptr, nullptr};
    if (ready_.view && readyMade_) {
        g_signal_handlers_disconnect_by_data(ready_.view, this);
        taken = std::exchange(ready_, FreshView{nullptr, nullptr});
        readyMade_ = false;
    } else {
        taken = NewView();
    }
    PrepareNextView();
    return taken;
}

void BrowserContext::PrepareNextView() {
    if ((ready_.view && readyMade_) || readySource_) return;
    readySource_ = g_timeout_add(kNextViewDelayMs, &BrowserContext::OnMakeReadyView, this);
}

gboolean BrowserContext::OnMakeReadyView(gpointer self) {
    auto* context = static_cast<BrowserContext*>(self);
    context->readySource_ = 0;
    context->DropReadyView();  // one whose page was not made, or whose process ended
    context->ready_ = context->NewView();
    g_signal_connect(context->ready_.view, "web-process-terminated", Callback(&BrowserContext::OnReadyViewProcessEnded),
                     context);
    // A script's answer means the view's page exists in the web process; unlike a
    // load, it leaves nothing in the view's history.
    context->readyQuestion_ = g_cancellable_new();
    AskView(context->ready_.view, context->readyQuestion_, &BrowserContext::OnReadyViewMade, context);
    return G_SOURCE_REMOVE;
}

void BrowserContext::OnReadyViewMade(GObject* view, GAsyncResult* result, gpointer self) {
    const Answer answer = AnswerOf(view, result);
    if (answer == Answer::kCancelled) return;  // dropped, or the context is going
    auto* context = static_cast<BrowserContext*>(self);
    g_object_unref(std::exchange(context->readyQuestion_, nullptr));
    context->readyMade_ = answer == Answer::kGiven;
}

void BrowserContext::OnReadyViewProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    // Made anew later (not from inside its own signal), in the process the editors'
    // pages come back in.
    auto* context = static_cast<BrowserContext*>(self);
    context->readyMade_ = false;
    context->PrepareNextView();
}

void BrowserContext::DropReadyView() {
    if (readyQuestion_) {
        g_cancellable_cancel(readyQuestion_);
        g_object_unref(std::exchange(readyQuestion_, nullptr));
    }
    if (!ready_.view) return;
    g_signal_handlers_disconnect_by_data(ready_.view, this);
    g_object_unref(ready_.view);
    g_object_unref(ready_.content);
    ready_ = FreshView{nullptr, nullptr};
    readyMade_ = false;
}

void BrowserContext::Add(WebKitWebView* view) {
    views_.push_back(view);
    if (!pingSource_) pingSource_ = g_timeout_add(kPingMs, &BrowserContext::OnPing, this);
}

void BrowserContext::Remove(WebKitWebView* view) {
    std::erase(views_, view);
    if (!views_.empty()) return;
    if (pingSource_) g_source_remove(std::exchange(pingSource_, 0));
    if (pings_) {
        g_cancellable_cancel(pings_);
        g_object_unref(std::exchange(pings_, nullptr));
    }
}

gboolean BrowserContext::OnPing(gpointer self) {
    auto* context = static_cast<BrowserContext*>(self);
    if (context->views_.empty()) return G_SOURCE_CONTINUE;
    WebKitWebView* view = context->views_.front();
    if (context->pings_) {
        if ((g_get_monotonic_time() - context->askedAt_) / 1000 < kHangLimitMs) return G_SOURCE_CONTINUE;
        // Ends the process every related view shares: each page is shown again, and the
        // unanswered question fails.
        webkit_web_view_terminate_web_process(view);
        return G_SOURCE_CONTINUE;
    }
    context->pings_ = g_cancellable_new();
    context->askedAt_ = g_get_monotonic_time();
    AskView(view, context->pings_, &BrowserContext::OnAnswered, context);
    return G_SOURCE_CONTINUE;
}

void BrowserContext::OnAnswered(GObject* view, GAsyncResult* result, gpointer self) {
    if (AnswerOf(view, result) == Answer::kCancelled) return;  // the context is going, or has no views any more
    auto* context = static_cast<BrowserContext*>(self);
    if (context->pings_) g_object_unref(std::exchange(context->pings_, nullptr));
}

}  // namespace cranzel::webview
