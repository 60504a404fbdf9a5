#include "browser_context.h"

#include <utility>
#include <vector>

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
    StopPinging();
    while (!known_.empty()) Forget(known_.begin()->first);
    g_object_unref(context_);
}

int64_t BrowserContext::NowMs() { return g_get_monotonic_time() / 1000; }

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
    // Related to a view whose process lives, the view joins that process: an editor's
    // first, else the one kept ready. A view whose process ended would be given a new
    // one of its own.
    WebKitWebView* related = nullptr;
    int rank = 0;  // a running process first, an editor's view before the one kept ready
    for (const auto& [view, known] : known_) {
        if (!known.alive || known.ending) continue;
        const int rankOf = (known.running ? 2 : 0) + (known.editor ? 1 : 0) + 1;
        if (rankOf > rank) {
            related = view;
            rank = rankOf;
        }
    }
    gpointer view = related ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "user-content-manager",
                                           content, "settings", settings, nullptr)
                            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                           content, "settings", settings, nullptr);
    g_object_unref(settings);
    g_object_ref_sink(view);
    Known known;
    known.family = related ? known_.at(related).family : ++lastFamily_;
    known_.emplace(WEBKIT_WEB_VIEW(view), known);
    g_signal_connect(view, "web-process-terminated", Callback(&BrowserContext::OnViewProcessEnded), this);
    return {WEBKIT_WEB_VIEW(view), content};
}

BrowserContext::FreshView BrowserContext::TakeView() {
    FreshView taken{nullptr, nullptr};
    if (ready_.view && readyMade_) {
        g_signal_handlers_disconnect_by_func(ready_.view, reinterpret_cast<gpointer>(&OnReadyViewProcessEnded), this);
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
    context->MakeReadyViewNow();
    return G_SOURCE_REMOVE;
}

void BrowserContext::MakeReadyViewNow() {
    if (readySource_) g_source_remove(std::exchange(readySource_, 0));
    DropReadyView();  // one whose page was not made, or whose process ended
    ready_ = NewView();
    g_signal_connect(ready_.view, "web-process-terminated", Callback(&BrowserContext::OnReadyViewProcessEnded), this);
    // A script's answer means the view's page exists in the web process; unlike a
    // load, it leaves nothing in the view's history.
    readyQuestion_ = g_cancellable_new();
    AskView(ready_.view, readyQuestion_, &BrowserContext::OnReadyViewMade, this);
}

void BrowserContext::OnReadyViewMade(GObject* view, GAsyncResult* result, gpointer self) {
    const Answer answer = AnswerOf(view, result);
    if (answer == Answer::kCancelled) return;  // dropped, or the context is going
    auto* context = static_cast<BrowserContext*>(self);
    g_object_unref(std::exchange(context->readyQuestion_, nullptr));
    context->readyMade_ = answer == Answer::kGiven;
    if (!context->readyMade_) return;  // its process ended: made anew (OnReadyViewProcessEnded)
    context->known_.at(WEBKIT_WEB_VIEW(view)).running = true;
    context->RunWaiting();
}

bool BrowserContext::HasRunningView() const {
    for (const auto& [view, known] : known_)
        if (known.alive && known.running && !known.ending) return true;
    return false;
}

int BrowserContext::WhenRunning(std::function<void()> then) {
    if (HasRunningView()) {
        then();
        return 0;
    }
    waiting_.emplace(++lastTicket_, std::move(then));
    // The view kept ready starts a process now rather than after its usual delay.
    if (!readyQuestion_) MakeReadyViewNow();
    return lastTicket_;
}

void BrowserContext::CancelWhenRunning(int ticket) { waiting_.erase(ticket); }

void BrowserContext::RunWaiting() {
    // Each may take a view, and so change what there is: run them one by one.
    while (!waiting_.empty() && HasRunningView()) {
        std::function<void()> then = std::move(waiting_.begin()->second);
        waiting_.erase(waiting_.begin());
        then();
    }
}

void BrowserContext::OnReadyViewProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
    // Made anew later (not from inside its own signal), in the process the editors'
    // pages come back in; or to start that process, when pages wait for one.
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
    Forget(ready_.view);
    g_object_unref(ready_.view);
    g_object_unref(ready_.content);
    ready_ = FreshView{nullptr, nullptr};
    readyMade_ = false;
}

void BrowserContext::OnViewProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer self) {
    auto* context = static_cast<BrowserContext*>(self);
    const auto found = context->known_.find(view);
    if (found == context->known_.end()) return;
    found->second.alive = false;
    // Its question fails, or has failed: either way it is not the page's doing.
    found->second.responsiveness.Withdrawn();
}

void BrowserContext::Forget(WebKitWebView* view) {
    const auto found = known_.find(view);
    if (found == known_.end()) return;
    if (GCancellable* question = found->second.question) {
        g_cancellable_cancel(question);
        g_object_unref(question);
    }
    g_signal_handlers_disconnect_by_data(view, this);
    known_.erase(found);
}

bool BrowserContext::EditorInFamily(int family) const {
    for (const auto& [view, known] : known_)
        if (known.editor && known.alive && known.family == family) return true;
    return false;
}

void BrowserContext::Add(WebKitWebView* view) {
    const auto found = known_.find(view);
    if (found == known_.end() || found->second.editor) return;
    found->second.editor = true;
    ++editors_;
    if (!pingSource_) pingSource_ = g_timeout_add(kPingMs, &BrowserContext::OnPing, this);
    memoryCeiling_.Watch(true);
}

void BrowserContext::Remove(WebKitWebView* view) {
    const auto found = known_.find(view);
    if (found == known_.end() || !found->second.editor) return;
    const Known gone = found->second;
    const bool struggling = gone.responsiveness.Struggling(NowMs());
    Forget(view);
    if (--editors_ == 0) StopPinging();
    if (!gone.alive || gone.ending || EditorInFamily(gone.family)) return;
    // No editor needs the process any more. It stays for the view kept ready only
    // while it answers well: a process left spinning would cost a core for nothing
    // until the engine gave up on it.
    const auto ready = ready_.view ? known_.find(ready_.view) : known_.end();
    const bool keepsReadyView = ready != known_.end() && ready->second.alive && ready->second.family == gone.family;
    if (!keepsReadyView || struggling) webkit_web_view_terminate_web_process(view);
}

void BrowserContext::StopPinging() {
    if (pingSource_) g_source_remove(std::exchange(pingSource_, 0));
    memoryCeiling_.Watch(false);
    for (auto& [view, known] : known_) {
        if (!known.question) continue;
        g_cancellable_cancel(known.question);
        g_object_unref(std::exchange(known.question, nullptr));
        known.responsiveness.Withdrawn();
    }
}

gboolean BrowserContext::OnPing(gpointer self) {
    auto* context = static_cast<BrowserContext*>(self);
    const int64_t now = NowMs();
    std::vector<WebKitWebView*> toEnd;
    for (auto& [view, known] : context->known_) {
        if (!known.editor || !known.alive || known.ending) continue;
        if (known.responsiveness.Waiting()) {
            if (known.responsiveness.Judge(now) != Responsiveness::Verdict::kAnswering) toEnd.push_back(view);
            continue;
        }
        if (known.question) g_object_unref(known.question);
        known.question = g_cancellable_new();
        known.responsiveness.Asked(now);
        AskView(view, known.question, &BrowserContext::OnAnswered, context);
    }
    for (WebKitWebView* view : toEnd) context->EndProcessOf(view);
    return G_SOURCE_CONTINUE;
}

void BrowserContext::EndProcessOf(WebKitWebView* view) {
    // Every view in the process reports its end (the others' questions fail), and the
    // pages come back.
    const auto found = known_.find(view);
    if (found == known_.end() || !found->second.alive || found->second.ending) return;
    found->second.ending = true;
    webkit_web_view_terminate_web_process(view);
}

void BrowserContext::OnAnswered(GObject* view, GAsyncResult* result, gpointer self) {
    const Answer answer = AnswerOf(view, result);
    if (answer == Answer::kCancelled) return;  // the context is going, or the view left
    auto* context = static_cast<BrowserContext*>(self);
    const auto found = context->known_.find(WEBKIT_WEB_VIEW(view));
    if (found == context->known_.end()) return;
    Known& known = found->second;
    if (known.question) g_object_unref(std::exchange(known.question, nullptr));
    if (answer == Answer::kGiven) {
        known.running = true;
        known.responsiveness.Answered(NowMs());
        // A process busy with short breaks is judged as soon as its answer shows it.
        if (known.responsiveness.Judge(NowMs()) != Responsiveness::Verdict::kAnswering)
            context->EndProcessOf(WEBKIT_WEB_VIEW(view));
    } else {
        known.responsiveness.Withdrawn();
    }
}

}  // namespace cranzel::webview
