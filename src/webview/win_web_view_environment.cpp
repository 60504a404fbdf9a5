// The shared WebView2 environment of each UI thread (see win_web_view_environment.h).

#include "webview/win_web_view_environment.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cwchar>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/timer.h"
#include "webview/browser_linger.h"
#include "webview/browser_data_folder.h"
#include "platform/win_module_pin.h"
#include "webview/win_web_view_com.h"
#include "webview/win_web_view_loader.h"
#include "webview/win_web_view_options.h"
#include "webview/win_web_view_text.h"

namespace cranzel::platform {

namespace {

constexpr std::size_t kMaxUserDataFolderUnits = 4096;

constexpr int64_t kLingerNotSet = -1;
std::atomic<int64_t> lingerMs{kLingerNotSet};

// The linger before SetWebViewEnvironmentLinger: kBrowserLinger, or the shorter one
// the process asks for (win_web_view_environment.h).
int64_t DefaultLingerMs() {
    wchar_t text[24] = {};
    const DWORD length = GetEnvironmentVariableW(kWebViewLingerVariable, text, 24);
    if (length == 0 || length >= 24) return kBrowserLinger.count();
    wchar_t* end = nullptr;
    const long long asked = std::wcstoll(text, &end, 10);
    if (end == text || *end != L'\0' || asked < 0 || asked > kBrowserLinger.count()) return kBrowserLinger.count();
    return asked;
}

class Claim;

// The environment of one UI thread, and what waits for it. Once found, only that
// thread touches it.
class ThreadEnvironment {
public:
    explicit ThreadEnvironment(DWORD thread) : thread_(thread) {}

    DWORD Thread() const { return thread_; }
    void Add(Claim& claim);
    void Remove(const Claim& claim);
    // The answer to start `serial`; once that start is over (answered, failed, or
    // followed by another) it changes nothing.
    void OnStartAnswered(uint64_t serial, ICoreWebView2Environment* created, HRESULT result);

private:
    void Start();
    void DeliverToWaiting(HRESULT result);
    void Settle();
    void Release();

    const DWORD thread_;
    ComRef<ICoreWebView2Environment> environment_;
    bool starting_ = false;
    uint64_t startSerial_ = 0;
    std::vector<Claim*> claims_;  // in order of claiming
    std::unique_ptr<Timer> lingerTimer_;
    bool lingering_ = false;
    std::optional<ModulePin> pin_;
};

class Claim final : public WebViewEnvironmentClaim {
public:
    Claim(ThreadEnvironment& shared, uint64_t id, EnvironmentDelivery delivery)
        : shared_(shared), id_(id), delivery_(std::move(delivery)) {}
    ~Claim() override { shared_.Remove(*this); }

    uint64_t Id() const { return id_; }
    bool Waiting() const { return waiting_; }
    // The one delivery; the claim may end during it.
    void Deliver(ICoreWebView2Environment* environment, HRESULT result) {
        if (!waiting_) return;
        waiting_ = false;
        const EnvironmentDelivery delivery = std::move(delivery_);
        if (delivery) delivery(environment, result);
    }

private:
    ThreadEnvironment& shared_;
    const uint64_t id_;
    EnvironmentDelivery delivery_;
    bool waiting_ = true;
};

// The answer one start receives. Its completion handler holds it: a handler that the
// loader lets go of without calling it ends the start as failed, so that the next
// claim starts afresh instead of waiting for ever.
class StartAnswer {
public:
    StartAnswer(ThreadEnvironment& owner, uint64_t serial) : owner_(owner), serial_(serial) {}
    ~StartAnswer() {
        // Only the environment's own thread may act on it.
        if (!answered_ && GetCurrentThreadId() == owner_.Thread()) owner_.OnStartAnswered(serial_, nullptr, E_ABORT);
    }
    StartAnswer(const StartAnswer&) = delete;
    StartAnswer& operator=(const StartAnswer&) = delete;

    void Answer(ICoreWebView2Environment* created, HRESULT result) {
        answered_ = true;
        owner_.OnStartAnswered(serial_, created, result);
    }

private:
    ThreadEnvironment& owner_;
    const uint64_t serial_;
    bool answered_ = false;
};

// Every UI thread's environment. Never destroyed, and neither are the environments:
// a host may end the process while one lingers, and nothing may be released then.
struct Registry {
    std::mutex lock;  // guards the list; each environment is its own thread's
    std::vector<std::unique_ptr<ThreadEnvironment>> environments;
    uint64_t claims = 0;
};

Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = ::new (storage) Registry();
    return *registry;
}

void ThreadEnvironment::Add(Claim& claim) {
    claims_.push_back(&claim);
    if (lingering_) {
        lingering_ = false;  // an editor came back in time
        lingerTimer_->Cancel();
    }
    if (environment_) {
        const ComRef<ICoreWebView2Environment> lent = environment_;
        claim.Deliver(lent.Get(), S_OK);
    } else if (!starting_) {
        Start();
    }
}

void ThreadEnvironment::Remove(const Claim& claim) {
    std::erase(claims_, &claim);
    Settle();
}

void ThreadEnvironment::Start() {
    starting_ = true;
    const uint64_t serial = ++startSerial_;

    // Empty when the shell knows no roaming folder or the path is too long: the
    // browser then keeps its data where it does by default.
    const std::wstring userDataFolder = Utf8ToUtf16Within(WebViewUserDataFolder(), kMaxUserDataFolderUnits);

    ComRef<ICoreWebView2EnvironmentOptions> options = MakeEnvironmentOptions();
    options->put_AllowSingleSignOnUsingOSPrimaryAccount(FALSE);
    // Every instance in every host process of the user shares the one folder.
    if (auto options2 =
            ComRef<ICoreWebView2EnvironmentOptions2>::Query(options.Get(), IID_ICoreWebView2EnvironmentOptions2))
        options2->put_ExclusiveUserDataFolderAccess(FALSE);
    if (auto options3 =
            ComRef<ICoreWebView2EnvironmentOptions3>::Query(options.Get(), IID_ICoreWebView2EnvironmentOptions3))
        options3->put_IsCustomCrashReportingEnabled(FALSE);

    auto answer = std::make_shared<StartAnswer>(*this, serial);
    auto handler = MakeHandler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                               IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(
        [answer](HRESULT result, ICoreWebView2Environment* created) -> HRESULT {
            answer->Answer(created, result);
            return S_OK;
        });
    answer.reset();  // the handler's alone now
    // Without a loader (or a runtime) the start fails at once; a loader that refuses
    // the call never answers it.
    const CreateEnvironmentFunction create = WebViewEnvironmentFunction();
    const HRESULT started = create ? create(nullptr, userDataFolder.empty() ? nullptr : userDataFolder.c_str(),
                                            options.Get(), handler.Get())
                                   : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
    if (FAILED(started)) OnStartAnswered(serial, nullptr, started);
}

void ThreadEnvironment::OnStartAnswered(uint64_t serial, ICoreWebView2Environment* created, HRESULT result) {
    if (!starting_ || serial != startSerial_) return;
    starting_ = false;
    // An environment delivered is a start that worked, whatever code came with it.
    if (created) {
        environment_ = ComRef<ICoreWebView2Environment>::Retain(created);
        result = S_OK;
    } else if (SUCCEEDED(result)) {
        result = E_FAIL;
    }
    DeliverToWaiting(result);
    Settle();
}

void ThreadEnvironment::DeliverToWaiting(HRESULT result) {
    // A delivery may end claims or make new ones: each claim waiting now is told, if
    // it is still there by then.
    std::vector<uint64_t> waiting;
    for (const Claim* claim : claims_)
        if (claim->Waiting()) waiting.push_back(claim->Id());
    const ComRef<ICoreWebView2Environment> lent = environment_;
    for (const uint64_t id : waiting) {
        const auto found = std::find_if(claims_.begin(), claims_.end(), [id](const Claim* c) { return c->Id() == id; });
        if (found != claims_.end()) (*found)->Deliver(lent.Get(), result);
    }
}

void ThreadEnvironment::Settle() {
    if (!claims_.empty()) return;
    if (!environment_ && !starting_) {
        pin_.reset();
        return;
    }
    // The host may unload the module now: it stays until this is over.
    if (!pin_) pin_.emplace();
    if (!environment_ || lingering_) return;  // a start under way settles again when answered
    const int64_t set = lingerMs.load(std::memory_order_relaxed);
    const int64_t linger = set == kLingerNotSet ? DefaultLingerMs() : set;
    if (linger <= 0) {
        Release();
        return;
    }
    lingering_ = true;
    lingerTimer_ = StartTimer(
        [this](Timer& timer) {
            timer.Cancel();
            if (!lingering_) return;
            lingering_ = false;
            Release();
        },
        static_cast<int>(std::min<int64_t>(linger, INT_MAX)));
}

void ThreadEnvironment::Release() {
    lingering_ = false;
    if (lingerTimer_) lingerTimer_->Cancel();
    environment_.Reset();
    pin_.reset();  // last: the module may go once this thread is back in its message loop
}

ThreadEnvironment& ThisThreadsEnvironment(uint64_t& claimId) {
    Registry& registry = TheRegistry();
    const std::lock_guard<std::mutex> guard(registry.lock);
    claimId = ++registry.claims;
    const DWORD thread = GetCurrentThreadId();
    for (const auto& environment : registry.environments)
        if (environment->Thread() == thread) return *environment;
    registry.environments.push_back(std::make_unique<ThreadEnvironment>(thread));
    return *registry.environments.back();
}

}  // namespace

std::unique_ptr<WebViewEnvironmentClaim> ClaimWebViewEnvironment(EnvironmentDelivery delivery) {
    uint64_t id = 0;
    ThreadEnvironment& shared = ThisThreadsEnvironment(id);
    auto claim = std::make_unique<Claim>(shared, id, std::move(delivery));
    shared.Add(*claim);
    return claim;
}

void SetWebViewEnvironmentLinger(std::chrono::milliseconds linger) {
    lingerMs.store(std::max<int64_t>(linger.count(), 0), std::memory_order_relaxed);
}

}  // namespace cranzel::platform
