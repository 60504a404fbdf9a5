#include "browser_context.h"

#include <utility>

#include "glib_callback.h"

namespace cranzel::webview {

namespace {

// The script world of the question that tells whether the process answers: apart from
// the page's own, so the page neither sees nor disturbs it.
constexpr const char* kPingWorld = "cranzel-ping";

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
    if (pingSource_) g_source_remove(pingSource_);
    if (pings_) {
        g_cancellable_cancel(pings_);
        g_object_unref(pings_);
    }
    g_object_unref(context_);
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
    webkit_web_view_evaluate_javascript(view, "0", 1, kPingWorld, nullptr, context->pings_, &BrowserContext::OnAnswered,
                                        context);
    return G_SOURCE_CONTINUE;
}

void BrowserContext::OnAnswered(GObject* view, GAsyncResult* result, gpointer self) {
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (value) g_object_unref(value);
    const bool cancelled = error && g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (error) g_error_free(error);
    if (cancelled) return;  // the context is going, or has no views any more
    auto* context = static_cast<BrowserContext*>(self);
    if (context->pings_) g_object_unref(std::exchange(context->pings_, nullptr));
}

}  // namespace cranzel::webview
