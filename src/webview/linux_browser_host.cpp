// BrowserHost on Linux: the browser lives in the helper program cranzel-webview, one
// for every editor of the module in this process (linux_shared_helper.h), and each
// editor speaks to it over a socket of its own (see linux_webview_protocol.h). The
// host process never loads the browser's toolkit. An open editor whose helper dies
// says so over its area and comes back in a new helper by itself
// (linux_helper_revival.h).

#include "webview/browser_host.h"

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <dlfcn.h>
#include <optional>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "webview/web_view.h"
#include "webview/linux_helper_revival.h"
#include "webview/linux_line_channel.h"
#include "webview/linux_shared_helper.h"
#include "platform/linux_run_loop_handler.h"
#include "webview/browser_placement.h"
#include "webview/browser_data_folder.h"
#include "webview/linux_webview_protocol.h"
#include "platform/linux_run_loop.h"

namespace cranzel {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

namespace {

constexpr const char* kHelperName = "cranzel-webview";
constexpr Steinberg::Linux::TimerInterval kFlushRetryMs = 10;

// cranzel-webview in the folder of the module that holds this code (the plug-in's
// .so inside its bundle, or the executable it is linked into).
std::string DefaultHelperPath() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&DefaultHelperPath), &info) == 0 || !info.dli_fname) return {};
    char resolved[PATH_MAX];
    if (!realpath(info.dli_fname, resolved)) return {};
    std::string path = resolved;
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return path.substr(0, slash + 1) + kHelperName;
}

json BoundsArray(const BrowserBounds& bounds) {
    return json::array({bounds.left, bounds.top, bounds.right, bounds.bottom});
}

}  // namespace

struct BrowserHost::Impl {
    class ChannelHandler;
    class FlushTimer;

    // One browser in the helper: everything that goes away on CloseBrowser.
    struct Session {
        platform::EditorConnection connection;
        platform::LineChannel channel;
        Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop;
        Steinberg::IPtr<ChannelHandler> handler;
        Steinberg::IPtr<FlushTimer> flushTimer;
        bool ready = false;
        int64_t nextScriptId = 1;
        std::unordered_map<int64_t, ScriptCompletion> completions;
    };

    explicit Impl(IWebView& owner) : owner(owner) {}

    void* Open(void* parent);
    void Close();
    void SetBounds(float x, float y, float width, float height, float scale);
    void NavigateToFile(const std::string& path);
    void NavigateToHtml(const std::string& html);
    void RunScript(const std::string& script, ScriptCompletion completion);

    void OnReadable();
    void OnFlushTimer();
    void Dispatch(const json& message);
    void Send(const json& message);
    void Answer(int64_t id, json answer);
    // Starts the browser over `connection`; false when the run loop refused it.
    bool BeginSession(const platform::EditorConnection& connection,
                      Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop);
    void EndSession();
    // The channel ended or broke: a helper that died is replaced (Revive).
    void SessionLost();
    void Revive(Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop, const platform::EditorConnection& lost);
    std::string Program() const;

    IWebView& owner;
    // The page paints its own background: a transparent browser over an X11 child
    // window without a compositor would show whatever the host left there.
    bool keepOpaqueBackground = true;
    void* parent = nullptr;
    BrowserBounds bounds;
    double zoom = 1.0;
    std::string helperPath;
    std::unique_ptr<Session> session;
    // While the editor comes back after its helper died, until its page has loaded.
    std::unique_ptr<platform::HelperRevival> revival;
    // Changes whenever a session ends or starts, so a dispatch loop notices that an
    // owner callback closed or reopened the browser under it.
    uint64_t generation = 0;
};

// Forwards readiness of the socket to the host object while it is attached.
class BrowserHost::Impl::ChannelHandler final : public platform::RunLoopHandler<Steinberg::Linux::IEventHandler> {
public:
    explicit ChannelHandler(Impl* impl) : impl_(impl) {}
    void Detach() { impl_ = nullptr; }
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        if (impl_) impl_->OnReadable();
    }

private:
    Impl* impl_;
};

// Retries output the socket did not take at once.
class BrowserHost::Impl::FlushTimer final : public platform::RunLoopHandler<Steinberg::Linux::ITimerHandler> {
public:
    explicit FlushTimer(Impl* impl) : impl_(impl) {}
    void Detach() { impl_ = nullptr; }
    void PLUGIN_API onTimer() override {
        if (impl_) impl_->OnFlushTimer();
    }

private:
    Impl* impl_;
};

void* BrowserHost::Impl::Open(void* parentWindow) {
    parent = parentWindow;
    revival.reset();
    EndSession();  // a browser still open is replaced by a new one

    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop = platform::HostRunLoop();
    if (!runLoop) return parent;  // nothing could ever deliver the browser's events
    std::optional<platform::EditorConnection> connection = platform::ConnectEditor(Program());
    if (!connection) return parent;
    BeginSession(*connection, runLoop);
    return parent;
}

std::string BrowserHost::Impl::Program() const { return helperPath.empty() ? DefaultHelperPath() : helperPath; }

bool BrowserHost::Impl::BeginSession(const platform::EditorConnection& connection,
                                     Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop) {
    auto started = std::make_unique<Session>();
    started->connection = connection;
    started->channel = platform::LineChannel(connection.fd);
    started->runLoop = runLoop;
    started->handler = Steinberg::owned(new ChannelHandler(this));
    session = std::move(started);
    ++generation;
    if (runLoop->registerEventHandler(session->handler, session->channel.Fd()) != Steinberg::kResultOk) {
        session->handler->Detach();
        session->handler = nullptr;
        EndSession();
        return false;
    }

    json scripts = json::array();
    for (const char* script : IWebView::kPageScripts) scripts.push_back(script);
    Send({{protocol::kKind, protocol::kConfigure},
          {"parent", reinterpret_cast<uintptr_t>(parent)},
          {"userDataFolder", platform::WebViewUserDataFolder()},
          {"devTools", owner.DevToolsEnabled()},
          {"opaque", keepOpaqueBackground},
          {"scripts", std::move(scripts)},
          {"bounds", BoundsArray(bounds)},
          {"zoom", zoom}});
    return true;
}

void BrowserHost::Impl::Close() {
    revival.reset();
    EndSession();
}

void BrowserHost::Impl::SessionLost() {
    if (!session) return;
    const platform::EditorConnection lost = session->connection;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop = session->runLoop;
    EndSession();
    if (parent) Revive(runLoop, lost);
}

// A helper that died is replaced: the notice over the editor's area meanwhile, then a
// new helper, in which the browser is configured as on opening; the owner hears
// OnBrowserReady again, shows its page, and gives it its values on OnPageLoaded, which
// ends the revival. A helper that hung up on this editor alone (its window went) is
// left be.
void BrowserHost::Impl::Revive(Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop,
                               const platform::EditorConnection& lost) {
    if (!revival) {
        const platform::NoticeArea area{bounds.left, bounds.top, bounds.right, bounds.bottom};
        revival = std::make_unique<platform::HelperRevival>(
            runLoop, reinterpret_cast<uintptr_t>(parent), area, Program(),
            [this, runLoop](const platform::EditorConnection& connection) { BeginSession(connection, runLoop); });
    }
    revival->Lost(lost);
}

void BrowserHost::Impl::EndSession() {
    if (!session) return;
    std::unique_ptr<Session> ending = std::move(session);
    ++generation;
    if (ending->handler) {
        ending->handler->Detach();
        ending->runLoop->unregisterEventHandler(ending->handler);
    }
    if (ending->flushTimer) {
        ending->flushTimer->Detach();
        ending->runLoop->unregisterTimer(ending->flushTimer);
    }
    // End of file tells the helper to close this editor's view; the helper itself
    // stays for the other editors, or lingers and ends by itself after the last.
    platform::EditorClosed(ending->connection);
    ending->channel.Close();
    // Completions of this browser are dropped uncalled.
}

void BrowserHost::Impl::Send(const json& message) {
    if (!session) return;
    if (!session->channel.Send(protocol::EncodeMessage(message))) {
        SessionLost();
        return;
    }
    if (session->channel.HasPendingOutput() && !session->flushTimer) {
        session->flushTimer = Steinberg::owned(new FlushTimer(this));
        if (session->runLoop->registerTimer(session->flushTimer, kFlushRetryMs) != Steinberg::kResultOk) {
            session->flushTimer->Detach();
            session->flushTimer = nullptr;
            EndSession();  // output that can never leave would stall the page forever
        }
    }
}

void BrowserHost::Impl::OnFlushTimer() {
    if (!session) return;
    if (!session->channel.Flush()) {
        SessionLost();
        return;
    }
    if (!session->channel.HasPendingOutput() && session->flushTimer) {
        Steinberg::IPtr<FlushTimer> timer = std::move(session->flushTimer);
        timer->Detach();
        session->runLoop->unregisterTimer(timer);
    }
}

void BrowserHost::Impl::OnReadable() {
    if (!session) return;
    const uint64_t current = generation;
    std::vector<std::string> lines;
    const bool open = session->channel.Receive(lines);
    for (const std::string& line : lines) {
        if (std::optional<json> message = protocol::DecodeMessage(line)) Dispatch(*message);
        if (generation != current) return;  // an owner callback closed or reopened the browser
    }
    if (!open) SessionLost();  // the helper exited, broke the channel or hung up
}

void BrowserHost::Impl::Answer(int64_t id, json answer) {
    answer[protocol::kKind] = protocol::kAnswer;
    answer["id"] = id;
    Send(answer);
}

void BrowserHost::Impl::Dispatch(const json& message) {
    const std::string kind = protocol::StringMember(message, protocol::kKind);
    const uint64_t current = generation;

    if (kind == protocol::kReady) {
        if (session->ready) return;
        session->ready = true;
        owner.OnBrowserReady();
        return;
    }
    if (!session->ready) return;  // nothing of a browser that does not exist yet

    if (kind == protocol::kMessage) {
        if (protocol::HasString(message, "json")) owner.OnPageMessage(protocol::StringMember(message, "json"));
    } else if (kind == protocol::kLoaded) {
        revival.reset();  // the page is back: the notice goes
        owner.OnPageLoaded();
    } else if (kind == protocol::kScriptResult) {
        const auto found = session->completions.find(protocol::IntegerMember(message, "id"));
        if (found == session->completions.end()) return;
        ScriptCompletion completion = std::move(found->second);
        session->completions.erase(found);
        if (completion && protocol::HasString(message, "json")) completion(protocol::StringMember(message, "json"));
    } else if (kind == protocol::kAllowNavigation) {
        const int64_t id = protocol::IntegerMember(message, "id");
        const bool allow = owner.AllowNavigation(protocol::StringMember(message, "uri"));
        if (generation == current) Answer(id, {{"allow", allow}});
    } else if (kind == protocol::kAllowDownload) {
        const int64_t id = protocol::IntegerMember(message, "id");
        const bool allow = owner.AllowDownloadOfType(protocol::StringMember(message, "mime"));
        if (generation == current) Answer(id, {{"allow", allow}});
    } else if (kind == protocol::kDownloadPath) {
        const int64_t id = protocol::IntegerMember(message, "id");
        std::string chosen;
        owner.ChooseDownloadPath(protocol::StringMember(message, "path"), chosen);
        if (generation == current) Answer(id, {{"path", chosen}});
    } else if (kind == protocol::kDownloadProgress) {
        owner.OnDownloadProgress(protocol::IntegerMember(message, "received"),
                                 protocol::IntegerMember(message, "total", -1));
    } else if (kind == protocol::kDownloadFinished) {
        owner.OnDownloadFinished(protocol::StringMember(message, "path"));
    } else if (kind == protocol::kDownloadFailed) {
        owner.OnDownloadFailed(protocol::StringMember(message, "path"));
    }
}

void BrowserHost::Impl::SetBounds(float x, float y, float width, float height, float scale) {
    // The editor decided the scale (the host's factor or the desktop's): the browser
    // must not scale by a DPI of its own, or the host's window and the page disagree.
    const platform::BrowserPlacement placement = platform::PlaceBrowser(x, y, width, height, scale);
    bounds = placement.bounds;
    zoom = static_cast<double>(placement.zoom);
    if (revival) revival->Place({bounds.left, bounds.top, bounds.right, bounds.bottom});
    if (session) Send({{protocol::kKind, protocol::kBounds}, {"bounds", BoundsArray(bounds)}, {"zoom", zoom}});
}

void BrowserHost::Impl::NavigateToFile(const std::string& path) {
    if (!session || !session->ready) return;
    const platform::PageLocation page = platform::LocatePage(protocol::kPageScheme, path);
    Send({{protocol::kKind, protocol::kNavigate}, {"folder", page.folder}, {"uri", page.address}});
}

void BrowserHost::Impl::NavigateToHtml(const std::string& html) {
    if (!session || !session->ready) return;
    Send({{protocol::kKind, protocol::kHtml}, {"html", html}});
}

void BrowserHost::Impl::RunScript(const std::string& script, ScriptCompletion completion) {
    if (!session || !session->ready) return;
    int64_t id = 0;  // no answer wanted
    if (completion) {
        id = session->nextScriptId++;
        session->completions.emplace(id, std::move(completion));
    }
    Send({{protocol::kKind, protocol::kScript}, {"id", id}, {"script", script}});
}

}  // namespace cranzel

// Construction and the operations every platform forwards alike, now that Impl is whole.
#include "webview/browser_host_forwarding.inc"

namespace cranzel {

bool BrowserHost::BrowserExists() const { return impl_->session && impl_->session->ready; }
void BrowserHost::SetHelperPath(std::string path) { impl_->helperPath = std::move(path); }
int BrowserHost::HelperProcessId() const { return impl_->session ? impl_->session->connection.helper : -1; }

}  // namespace cranzel
