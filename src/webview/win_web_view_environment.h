#pragma once
// The WebView2 environment that every editor of a UI thread shares.
//
// Starting an environment starts the browser's own processes, the longest part of
// opening an editor. WebView2 binds an environment to the thread that created it, so
// each UI thread has one (a host runs every editor on its one UI thread: in practice
// one per process), and every editor of that thread makes its own controller from it.
//
// 1. The first editor's claim starts the environment (the user data folder, the
//    options); claims made while it starts wait for that same start.
// 2. Once it is ready, every waiting claim receives it, in the order of the claims; a
//    claim made later receives it at once, without a start.
// 3. A claim that ends before its delivery cancels that delivery alone: the start
//    goes on for the others.
// 4. When the last claim ends, the environment stays for the linger
//    (webview/browser_linger.h) so that an editor opened soon after starts warm, and
//    is released after it; a claim made meanwhile keeps it. An environment that
//    becomes ready when no claim is left waits the linger too.
// 5. A start that fails is not kept: every waiting claim receives the failure, and the
//    next claim starts afresh.
// While an environment or its start outlives the last claim, the module stays loaded
// (platform/win_module_pin.h): its timer and handlers are code of the module.

#include <chrono>
#include <functional>
#include <memory>

#include "webview/win_web_view_sdk.h"

namespace cranzel::platform {

// What a claim receives: the environment, lent for the call (a receiver that keeps it
// takes a reference of its own), and S_OK; or null and why the start failed.
using EnvironmentDelivery = std::function<void(ICoreWebView2Environment* environment, HRESULT result)>;

// One editor's claim on its thread's environment; ending it (destroying it, on the
// claiming thread) cancels a delivery still due and may start the linger.
class WebViewEnvironmentClaim {
public:
    virtual ~WebViewEnvironmentClaim() = default;
};

// [ui] Claims the calling thread's environment. `delivery` runs once, on this thread,
// unless the claim ends first: from the message loop when the environment starts, or
// before this returns when it is ready already or its start fails at once.
std::unique_ptr<WebViewEnvironmentClaim> ClaimWebViewEnvironment(EnvironmentDelivery delivery);

// [ui] How long an environment stays after its last claim: kBrowserLinger unless set
// here (tests shorten it; zero releases it as soon as the last claim ends). Applies
// to lingers that begin afterwards.
//
// Until it is set, a process may ask for a shorter linger through the environment
// variable kWebViewLingerVariable, in whole milliseconds: the tests that load the
// built module as a host does, and so cannot call in here, end each test's
// environment soon after its editor closes. A value above kBrowserLinger, or no
// number, is ignored: the module never stays loaded longer than it would without.
void SetWebViewEnvironmentLinger(std::chrono::milliseconds linger);

inline constexpr wchar_t kWebViewLingerVariable[] = L"CRANZEL_BROWSER_LINGER_MS";

}  // namespace cranzel::platform
