// BrowserHost on Windows: a WebView2 browser inside the host's editor window.
//
// OpenBrowser claims the WebView2 environment that every editor of the UI thread
// shares (webview/win_web_view_environment.h: started by the first editor, kept a
// while after the last); once it is there, it makes this editor's controller on the
// parent window; the controller's web view is configured and the owner told
// OnBrowserReady. Every completion and event arrives on the UI thread through its
// message loop (the thread must be a COM single-threaded apartment, which a host's UI
// thread is). The owner speaks UTF-8, WebView2 UTF-16: texts are converted at each
// crossing.
//
// The handlers given to WebView2 refer to the OpenBrowser that made them (an Attempt),
// never to this object directly: CloseBrowser and destruction detach the attempt, so a
// completion or event arriving later does nothing (a late controller is closed).
//
// The page is confined as on every platform (webview/page_origin.h): no frame is
// navigated off the page's origin (the host's own document text aside), messages
// are heard only from the top frame showing the page (WebView2 raises
// WebMessageReceived for the top frame alone), bounded before any conversion, kept
// within a budget (webview/page_message_budget.h) and passed whole or not at all (a
// text that does not convert or holds a NUL is dropped); no new window of WebView2's
// own ever opens, and only a web address the user asked for reaches the desktop
// browser, one per gesture; downloads land in new files of the Downloads folder
// (webview/win_web_view_downloads.h).

#include "webview/browser_host.h"

#include <cwchar>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "webview/json_limits.h"
#include "webview/web_view.h"
#include "webview/browser_placement.h"
#include "webview/page_message_budget.h"
#include "webview/page_origin.h"
#include "webview/win_web_view_com.h"
#include "webview/win_missing_runtime_notice.h"
#include "webview/win_web_view_downloads.h"
#include "webview/win_web_view_environment.h"
#include "webview/win_web_view_sdk.h"
#include "webview/win_web_view_system.h"
#include "webview/win_web_view_text.h"

namespace cranzel {

using platform::ComRef;
using platform::DownloadProposal;
using platform::IsFullWindowsPath;
using platform::IsPageAddress;
using platform::MakeHandler;
using platform::MayShowInEditor;
using platform::PageMessageBudget;
using platform::ProposeDownloadPath;
using platform::ReleaseDownloadPath;
using platform::TakeBrowserText;
using platform::Utf8ToUtf16;

namespace {

// The page is served over https (the virtual host mapping).
constexpr std::string_view kPageScheme = "https";
// A user gesture opens at most one window: requests within this long of the last
// window opened count as the same gesture's.
constexpr uint64_t kOneGestureMs = 1000;

// How WebView2 names a document made from text (NavigateToString): the text as a data
// address when it starts, about:blank as the document's source.
bool IsDocumentTextAddress(std::string_view uri) { return uri == "about:blank" || uri.substr(0, 5) == "data:"; }

RECT ToRect(const BrowserBounds& bounds) { return RECT{bounds.left, bounds.top, bounds.right, bounds.bottom}; }

}  // namespace

struct BrowserHost::Impl {
    // What one OpenBrowser started. Its handlers hold it; `impl` is cleared when that
    // browser is closed or replaced, or the host goes.
    struct Attempt {
        Impl* impl;
    };
    using AttemptRef = std::shared_ptr<Attempt>;

    // One download's own subscriptions, so that each download is reported to its end
    // and nothing after it, however many run at once.
    struct Download {
        EventRegistrationToken bytesReceivedToken{};
        EventRegistrationToken stateChangedToken{};
        std::string reserved;  // the file made for it in the Downloads folder, if it is saved there
        bool finished = false;
    };
    using DownloadRef = std::shared_ptr<Download>;

    explicit Impl(IWebView& owner) : owner(owner) {}

    void* Open(void* parentWindow);
    void Close();
    void SetBounds(float x, float y, float width, float height, float scale);
    void NavigateToFile(const std::string& path);
    void NavigateToHtml(const std::string& html);
    void RunScript(const std::string& script, ScriptCompletion completion);

    void OnEnvironmentCreated(const AttemptRef& from, ICoreWebView2Environment* created);
    void OnControllerCreated(ICoreWebView2Controller* created);
    void Subscribe(const AttemptRef& from);
    // A browser event handler for this attempt: while the attempt's host lives, the
    // event's arguments go to `on`; the browser always hears S_OK.
    template <typename Handler, const IID& Iid, typename Args>
    static ComRef<Handler> ForwardTo(const AttemptRef& from, void (Impl::*on)(Args*)) {
        return MakeHandler<Handler, Iid>([from, on](ICoreWebView2*, Args* args) -> HRESULT {
            if (from->impl && args) (from->impl->*on)(args);
            return S_OK;
        });
    }
    void OnWebMessage(ICoreWebView2WebMessageReceivedEventArgs* args);
    bool MayHearFrom(const std::string& source) const;
    void OnNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args) { DecideNavigation(args, true); }
    void OnFrameNavigationStarting(ICoreWebView2NavigationStartingEventArgs* args) { DecideNavigation(args, false); }
    void DecideNavigation(ICoreWebView2NavigationStartingEventArgs* args, bool topFrame);
    void OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args);
    void OnNewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args);
    std::wstring WindowToOpen(ICoreWebView2NewWindowRequestedEventArgs* args) const;
    void OnDownloadStarting(ICoreWebView2DownloadStartingEventArgs* args);
    void OnBytesReceivedChanged(ICoreWebView2DownloadOperation* operation, const Download& download);
    void OnDownloadStateChanged(ICoreWebView2DownloadOperation* operation, const DownloadRef& download);
    void DetachAttempt();
    void ReleaseDownloads();

    IWebView& owner;
    // WebView2 composites its own child window over the parent, so a transparent
    // default background lets the page's own background show from the first frame
    // instead of a white flash.
    bool keepOpaqueBackground = false;
    HWND parent = nullptr;
    ComRef<ICoreWebView2Controller> controller;
    ComRef<ICoreWebView2> webView;
    ComRef<ICoreWebView2Environment> environment;
    // This editor's part in the shared environment, from OpenBrowser to CloseBrowser.
    std::unique_ptr<platform::WebViewEnvironmentClaim> environmentClaim;
    EventRegistrationToken webMessageToken{};
    EventRegistrationToken navigationStartingToken{};
    EventRegistrationToken navigationCompletedToken{};
    EventRegistrationToken newWindowRequestedToken{};
    EventRegistrationToken frameNavigationStartingToken{};
    EventRegistrationToken downloadStartingToken{};
    // Those of the download started last.
    EventRegistrationToken bytesReceivedToken{};
    EventRegistrationToken stateChangedToken{};
    bool visible = true;
    BrowserBounds bounds;
    AttemptRef attempt;

    // NavigateToHtml asked for a document made from text, which is not of the page's
    // origin; the top frame's next navigation to such a document is that one.
    bool documentTextPending = false;
    // The top frame shows the host's document text (which may post as the page does).
    bool showingDocumentText = false;
    PageMessageBudget messageBudget;
    bool windowOpened = false;  // a window went to the desktop browser, at windowOpenedAtMs
    uint64_t windowOpenedAtMs = 0;
    std::vector<DownloadRef> downloads;  // those not finished yet
    platform::MissingRuntimeNotice missingRuntimeNotice;
};

void BrowserHost::Impl::DetachAttempt() {
    if (attempt) attempt->impl = nullptr;
    attempt.reset();
}

void* BrowserHost::Impl::Open(void* parentWindow) {
    // A browser still open or coming is replaced by a new one. The old claim goes only
    // once the new one is made, so replacing never restarts the shared environment.
    const std::unique_ptr<platform::WebViewEnvironmentClaim> previousClaim = std::move(environmentClaim);
    Close();
    parent = static_cast<HWND>(parentWindow);
    attempt = std::make_shared<Attempt>(Attempt{this});
    documentTextPending = false;
    showingDocumentText = false;
    messageBudget = PageMessageBudget();
    windowOpened = false;

    // Without a loader or an environment nothing follows and the editor area stays
    // empty; without a runtime it says what is missing.
    environmentClaim =
        platform::ClaimWebViewEnvironment([from = attempt](ICoreWebView2Environment* environment, HRESULT result) {
            if (!from->impl) return;
            if (!environment && platform::MeansNoWebViewRuntime(result))
                from->impl->missingRuntimeNotice.Show(from->impl->parent);
            from->impl->OnEnvironmentCreated(from, environment);
        });
    return parentWindow;
}

void BrowserHost::Impl::OnEnvironmentCreated(const AttemptRef& from, ICoreWebView2Environment* created) {
    if (!created) return;
    environment = ComRef<ICoreWebView2Environment>::Retain(created);
    auto handler = MakeHandler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                               IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        [from](HRESULT, ICoreWebView2Controller* made) -> HRESULT {
            if (from->impl) {
                from->impl->OnControllerCreated(made);
            } else if (made) {
                made->Close();  // the editor closed while the controller was being made
            }
            return S_OK;
        });
    environment->CreateCoreWebView2Controller(parent, handler.Get());
}

void BrowserHost::Impl::OnControllerCreated(ICoreWebView2Controller* created) {
    if (!created) return;
    const AttemptRef from = attempt;
    controller = ComRef<ICoreWebView2Controller>::Retain(created);
    webView.Reset();
    controller->get_CoreWebView2(webView.Out());
    if (!webView) return;

    controller->put_IsVisible(visible ? TRUE : FALSE);

    ComRef<ICoreWebView2Settings> settings;
    if (SUCCEEDED(webView->get_Settings(settings.Out())) && settings) {
        const BOOL devTools = owner.DevToolsEnabled() ? TRUE : FALSE;
        settings->put_IsScriptEnabled(TRUE);
        settings->put_AreDefaultScriptDialogsEnabled(TRUE);
        settings->put_IsWebMessageEnabled(TRUE);
        settings->put_AreDefaultContextMenusEnabled(devTools);
        settings->put_AreDevToolsEnabled(devTools);
    }

    for (const char* script : IWebView::kPageScripts) {
        auto ignore = MakeHandler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler,
                                  IID_ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
            [](HRESULT, LPCWSTR) -> HRESULT { return S_OK; });
        webView->AddScriptToExecuteOnDocumentCreated(Utf8ToUtf16(script).c_str(), ignore.Get());
    }

    Subscribe(from);

    if (!keepOpaqueBackground) {
        if (auto controller2 = ComRef<ICoreWebView2Controller2>::Query(controller.Get(), IID_ICoreWebView2Controller2))
            controller2->put_DefaultBackgroundColor(COREWEBVIEW2_COLOR{0, 0, 0, 0});
    }

    controller->put_Bounds(ToRect(bounds));
    owner.OnBrowserReady();
}

void BrowserHost::Impl::Subscribe(const AttemptRef& from) {
    webView->add_WebMessageReceived(
        ForwardTo<ICoreWebView2WebMessageReceivedEventHandler, IID_ICoreWebView2WebMessageReceivedEventHandler>(
            from, &Impl::OnWebMessage)
            .Get(),
        &webMessageToken);
    webView->add_NavigationStarting(
        ForwardTo<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler>(
            from, &Impl::OnNavigationStarting)
            .Get(),
        &navigationStartingToken);
    webView->add_NavigationCompleted(
        ForwardTo<ICoreWebView2NavigationCompletedEventHandler, IID_ICoreWebView2NavigationCompletedEventHandler>(
            from, &Impl::OnNavigationCompleted)
            .Get(),
        &navigationCompletedToken);
    webView->add_NewWindowRequested(
        ForwardTo<ICoreWebView2NewWindowRequestedEventHandler, IID_ICoreWebView2NewWindowRequestedEventHandler>(
            from, &Impl::OnNewWindowRequested)
            .Get(),
        &newWindowRequestedToken);
    // Frames navigate on their own, and off the page's origin they are refused too.
    webView->add_FrameNavigationStarting(
        ForwardTo<ICoreWebView2NavigationStartingEventHandler, IID_ICoreWebView2NavigationStartingEventHandler>(
            from, &Impl::OnFrameNavigationStarting)
            .Get(),
        &frameNavigationStartingToken);
    if (auto webView4 = ComRef<ICoreWebView2_4>::Query(webView.Get(), IID_ICoreWebView2_4))
        webView4->add_DownloadStarting(
            ForwardTo<ICoreWebView2DownloadStartingEventHandler, IID_ICoreWebView2DownloadStartingEventHandler>(
                from, &Impl::OnDownloadStarting)
                .Get(),
            &downloadStartingToken);
}

void BrowserHost::Impl::OnWebMessage(ICoreWebView2WebMessageReceivedEventArgs* args) {
    LPWSTR source = nullptr;
    const bool sourceRead = SUCCEEDED(args->get_Source(&source));
    if (!MayHearFrom(TakeBrowserText(source)) || !sourceRead) return;
    LPWSTR json = nullptr;
    if (FAILED(args->get_WebMessageAsJson(&json)) || !json) {
        CoTaskMemFree(json);
        return;
    }
    // Every UTF-16 unit is at least one byte of UTF-8: a text of more units is over the
    // bound before it is converted, and looking for its end stops past the bound.
    const std::size_t units = wcsnlen(json, kMaxPageMessageBytes + 1);
    if (units > kMaxPageMessageBytes || !messageBudget.Admit(units, GetTickCount64())) {
        CoTaskMemFree(json);
        return;
    }
    // A text that does not convert, or holds a NUL, is refused whole.
    const std::string text = TakeBrowserText(json);
    if (text.empty() || text.size() > kMaxPageMessageBytes || JsonTextHoldsNul(text)) return;
    owner.OnPageMessage(text);
}

bool BrowserHost::Impl::MayHearFrom(const std::string& source) const {
    return IsPageAddress(kPageScheme, source) || (showingDocumentText && IsDocumentTextAddress(source));
}

void BrowserHost::Impl::DecideNavigation(ICoreWebView2NavigationStartingEventArgs* args, bool topFrame) {
    const AttemptRef from = attempt;  // the owner's answer may close the browser
    LPWSTR uri = nullptr;
    args->get_Uri(&uri);
    const std::string address = TakeBrowserText(uri);
    const bool documentText = topFrame && documentTextPending && IsDocumentTextAddress(address);
    const bool allowed = owner.AllowNavigation(address) && (documentText || MayShowInEditor(kPageScheme, address));
    if (!allowed) {
        args->put_Cancel(TRUE);
        return;
    }
    if (!from->impl || !topFrame) return;
    if (documentText) documentTextPending = false;
    showingDocumentText = documentText;
}

void BrowserHost::Impl::OnNavigationCompleted(ICoreWebView2NavigationCompletedEventArgs* args) {
    BOOL success = FALSE;
    if (SUCCEEDED(args->get_IsSuccess(&success)) && success) owner.OnPageLoaded();
}

void BrowserHost::Impl::OnNewWindowRequested(ICoreWebView2NewWindowRequestedEventArgs* args) {
    const std::wstring address = WindowToOpen(args);
    if (!address.empty()) {
        windowOpened = true;
        windowOpenedAtMs = GetTickCount64();
        // The shell may run this thread's messages meanwhile, and the editor may close
        // then: nothing of this object is touched after the call.
        platform::OpenInDefaultBrowser(parent, address);
    }
    // Whatever became of it, WebView2 opens no window of its own, in which the page
    // would run unconfined.
    args->put_Handled(TRUE);
}

std::wstring BrowserHost::Impl::WindowToOpen(ICoreWebView2NewWindowRequestedEventArgs* args) const {
    auto args2 =
        ComRef<ICoreWebView2NewWindowRequestedEventArgs2>::Query(args, IID_ICoreWebView2NewWindowRequestedEventArgs2);
    if (!args2) return {};
    // A script opens nothing without the user, and a click opens one window at most.
    BOOL userInitiated = FALSE;
    if (FAILED(args->get_IsUserInitiated(&userInitiated)) || !userInitiated) return {};
    if (windowOpened && GetTickCount64() - windowOpenedAtMs < kOneGestureMs) return {};
    if (!platform::InternetConnected()) return {};
    LPWSTR uri = nullptr;
    if (FAILED(args2->get_Uri(&uri)) || !uri) {
        CoTaskMemFree(uri);
        return {};
    }
    std::wstring address = uri;
    CoTaskMemFree(uri);
    // Only web addresses go to the system, never a file, a program or another scheme's handler.
    return platform::IsWebAddress(address) ? address : std::wstring();
}

void BrowserHost::Impl::OnDownloadStarting(ICoreWebView2DownloadStartingEventArgs* args) {
    // The owner's answers below may close the browser; this attempt tells.
    const AttemptRef from = attempt;
    args->put_Handled(TRUE);  // no download interface of WebView2's own
    ComRef<ICoreWebView2DownloadOperation> operation;
    if (FAILED(args->get_DownloadOperation(operation.Out())) || !operation) return;

    LPWSTR mimeType = nullptr;
    operation->get_MimeType(&mimeType);
    if (!owner.AllowDownloadOfType(TakeBrowserText(mimeType))) {
        // Refused: no file is made or named for it and nothing of it is reported
        // later; the owner hears at once that it failed.
        args->put_Cancel(TRUE);
        if (from->impl) owner.OnDownloadFailed({});
        return;
    }
    if (!from->impl) return;  // the owner closed the browser

    LPWSTR proposedByBrowser = nullptr;
    args->get_ResultFilePath(&proposedByBrowser);
    const DownloadProposal proposal = ProposeDownloadPath(TakeBrowserText(proposedByBrowser));
    std::string chosen;
    owner.ChooseDownloadPath(proposal.path, chosen);
    // WebView2 needs a full path; the proposal stands otherwise.
    if (!IsFullWindowsPath(chosen)) chosen = proposal.path;
    const bool inReservation = proposal.reserved && chosen == proposal.path;
    if (proposal.reserved && !inReservation) ReleaseDownloadPath(proposal.path);
    if (!from->impl) {
        if (inReservation) ReleaseDownloadPath(proposal.path);
        return;
    }
    if (chosen.empty() || (chosen == proposal.path && !proposal.reserved)) {
        // No file could be made for the proposal: saving there could replace another.
        args->put_Cancel(TRUE);
        owner.OnDownloadFailed({});
        return;
    }
    args->put_ResultFilePath(Utf8ToUtf16(chosen).c_str());

    auto download = std::make_shared<Download>();
    if (inReservation) download->reserved = chosen;
    auto onBytes =
        MakeHandler<ICoreWebView2BytesReceivedChangedEventHandler, IID_ICoreWebView2BytesReceivedChangedEventHandler>(
            [from, download](ICoreWebView2DownloadOperation* sender, IUnknown*) -> HRESULT {
                if (from->impl && sender) from->impl->OnBytesReceivedChanged(sender, *download);
                return S_OK;
            });
    auto onState = MakeHandler<ICoreWebView2StateChangedEventHandler, IID_ICoreWebView2StateChangedEventHandler>(
        [from, download](ICoreWebView2DownloadOperation* sender, IUnknown*) -> HRESULT {
            if (from->impl && sender) from->impl->OnDownloadStateChanged(sender, download);
            return S_OK;
        });
    operation->add_BytesReceivedChanged(onBytes.Get(), &download->bytesReceivedToken);
    operation->add_StateChanged(onState.Get(), &download->stateChangedToken);
    bytesReceivedToken = download->bytesReceivedToken;
    stateChangedToken = download->stateChangedToken;
    downloads.push_back(std::move(download));
}

void BrowserHost::Impl::OnBytesReceivedChanged(ICoreWebView2DownloadOperation* operation, const Download& download) {
    if (download.finished) return;
    INT64 received = 0;
    INT64 total = 0;
    operation->get_BytesReceived(&received);
    operation->get_TotalBytesToReceive(&total);
    owner.OnDownloadProgress(received, total);
}

void BrowserHost::Impl::OnDownloadStateChanged(ICoreWebView2DownloadOperation* operation, const DownloadRef& download) {
    if (download->finished) return;
    COREWEBVIEW2_DOWNLOAD_STATE state = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;
    if (FAILED(operation->get_State(&state))) return;
    if (state != COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED && state != COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED) return;
    download->finished = true;
    std::erase(downloads, download);
    operation->remove_BytesReceivedChanged(download->bytesReceivedToken);
    operation->remove_StateChanged(download->stateChangedToken);
    if (state == COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED && !download->reserved.empty())
        ReleaseDownloadPath(download->reserved);
    LPWSTR path = nullptr;
    operation->get_ResultFilePath(&path);
    const std::string saved = TakeBrowserText(path);
    if (state == COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED)
        owner.OnDownloadFinished(saved);
    else
        owner.OnDownloadFailed(saved);
}

void BrowserHost::Impl::ReleaseDownloads() {
    // Closing the browser ends its downloads; a file made for one and still empty goes.
    for (const DownloadRef& download : downloads)
        if (!download->reserved.empty()) ReleaseDownloadPath(download->reserved);
    downloads.clear();
}

void BrowserHost::Impl::Close() {
    // Whatever is still coming of this browser finds its attempt detached.
    DetachAttempt();
    ReleaseDownloads();
    missingRuntimeNotice.Hide();
    if (controller) {
        // Closing the controller ends every subscription of its web view.
        ComRef<ICoreWebView2Controller> closing = std::move(controller);
        closing->Close();
        closing.Reset();
        webView.Reset();
    }
    environment.Reset();
    // Last: with no other editor, the shared environment's linger begins now.
    environmentClaim.reset();
}

void BrowserHost::Impl::SetBounds(float x, float y, float width, float height, float scale) {
    // The editor decided the scale (the host's factor, else the window's DPI through
    // platform/desktop_scale.h): bounds and zoom follow it alone, so the view size
    // the host was told and the browser's bounds agree.
    const platform::BrowserPlacement placement = platform::PlaceBrowser(x, y, width, height, scale);
    bounds = placement.bounds;
    missingRuntimeNotice.Place(ToRect(bounds));
    if (controller) controller->SetBoundsAndZoomFactor(ToRect(bounds), static_cast<double>(placement.zoom));
}

void BrowserHost::Impl::NavigateToFile(const std::string& path) {
    if (!webView) return;
    documentTextPending = false;
    const platform::PageLocation page = platform::LocatePage("https", path);
    if (auto webView3 = ComRef<ICoreWebView2_3>::Query(webView.Get(), IID_ICoreWebView2_3))
        webView3->SetVirtualHostNameToFolderMapping(Utf8ToUtf16(platform::kPageHostName).c_str(),
                                                    Utf8ToUtf16(page.folder).c_str(),
                                                    COREWEBVIEW2_HOST_RESOURCE_ACCESS_KIND_DENY_CORS);
    webView->Navigate(Utf8ToUtf16(page.address).c_str());
}

void BrowserHost::Impl::NavigateToHtml(const std::string& html) {
    if (!webView) return;
    documentTextPending = true;
    webView->NavigateToString(Utf8ToUtf16(html).c_str());
}

void BrowserHost::Impl::RunScript(const std::string& script, ScriptCompletion completion) {
    if (!webView) return;
    auto handler =
        MakeHandler<ICoreWebView2ExecuteScriptCompletedHandler, IID_ICoreWebView2ExecuteScriptCompletedHandler>(
            [from = attempt, completion = std::move(completion)](HRESULT, LPCWSTR result) -> HRESULT {
                // A result of a browser closed meanwhile is dropped: the owner that asked
                // may be gone.
                if (from && from->impl && completion && result) completion(platform::BrowserTextToUtf8(result));
                return S_OK;
            });
    webView->ExecuteScript(Utf8ToUtf16(script).c_str(), handler.Get());
}

}  // namespace cranzel

// Construction and the operations every platform forwards alike, now that Impl is whole.
#include "webview/browser_host_forwarding.inc"

namespace cranzel {

bool BrowserHost::BrowserExists() const { return static_cast<bool>(impl_->webView); }
// There is no helper program on Windows: the browser runs in WebView2's own processes.
void BrowserHost::SetHelperPath(std::string) {}
int BrowserHost::HelperProcessId() const { return -1; }

}  // namespace cranzel
