#pragma once
// The test WebView2 environment: a loader library of the tests' own, built as
// WebView2Loader.dll and placed where the module looks for the real one, whose
// CreateCoreWebView2EnvironmentWithOptions hands out COM objects implementing the SDK
// header's interfaces (environment, controller, web view, settings, event arguments,
// download operations).
//
// 1. The host calls CreateCoreWebView2EnvironmentWithOptions; the fake reads the
//    options and answers through the UI thread's message loop, as WebView2 does: the
//    environment, then on request the controller with its web view.
// 2. Every call the host makes on these objects is written to one log, in order, with
//    its texts in UTF-8 ("Controller.put_IsVisible(1)").
// 3. The test raises the events (web message, navigation, new window, download) on
//    the UI thread; each Raise reports what the host did with the event arguments.
//    What the runtime does with them follows WebView2: a navigation goes ahead unless
//    cancelled, a new window the host leaves unhandled opens as a pop-up of the
//    runtime's own, a page message carries the address of the document that posted it.
// 4. Every reference the fake takes on an object of the host's (handlers) is counted;
//    after the editor closed, LiveObjects and HostObjectsHeld tell whether anything
//    of either side is still referenced, and EnvironmentsHeld whether the host still
//    keeps an environment.
// 5. Environments are numbered as they are handed out, and every controller remembers
//    the environment that made it, so a test sees which editors share one.
//
// The test reaches the fake through the same library instance the host loaded:
// CranzelFakeWebView2 is exported beside CreateCoreWebView2EnvironmentWithOptions.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fake_webview2_sdk.h"

namespace cranzel::test::fake_webview2 {

// What the fake does when asked for an environment.
enum class EnvironmentAnswer {
    kEnvironment,  // the handler receives an environment
    kNothing,      // the handler is called without one (creation failed)
    kNoCall,       // the call fails at once and the handler is never called (no runtime)
};

struct Switches {
    EnvironmentAnswer environment = EnvironmentAnswer::kEnvironment;
    bool deliverController = true;    // else the controller handler receives none
    bool offerWebView = true;         // else the controller has no web view
    bool offerWebView3 = true;        // ICoreWebView2_3 (virtual host mapping)
    bool offerWebView4 = true;        // ICoreWebView2_4 (downloads)
    bool offerController2 = true;     // ICoreWebView2Controller2 (background colour)
    bool offerNewWindowArgs2 = true;  // ICoreWebView2NewWindowRequestedEventArgs2
    // Completions (environment, controller, script results, automatic navigations)
    // wait in the queue until ReleaseCompletions.
    bool holdCompletions = false;
    // Navigate and NavigateToString raise navigation starting and, unless cancelled,
    // navigation completed, through the message loop.
    bool autoNavigate = true;
    bool navigationSucceeds = true;
    // The result text ExecuteScript delivers; none: the handler gets a null text.
    std::optional<std::wstring> scriptResult = std::wstring(L"null");
};

struct NewWindowResult {
    bool delivered = false;  // a subscriber existed
    bool handled = false;
    bool runtimeWindowOpened = false;  // unhandled: the runtime opened a window of its own
};

struct NavigationResult {
    bool delivered = false;
    bool cancelled = false;
};

struct DownloadResult {
    bool delivered = false;
    bool handled = false;
    bool cancelled = false;
    std::string resultPath;  // what the host set as result file path (UTF-8)
    int id = 0;              // names the download in the Raise calls below
};

class Control {
public:
    // Drops every object the fake holds, empties the log and the queue, takes `switches`.
    virtual void Reset(const Switches& switches) = 0;
    virtual Switches& Settings() = 0;

    // The calls made so far, in order.
    virtual std::vector<std::string> Calls() const = 0;
    virtual void ClearCalls() = 0;
    // Calls that arrived on another thread than the one that created the environment.
    virtual int CallsOffThread() const = 0;

    // Delivers held completions (and stops holding).
    virtual void ReleaseCompletions() = 0;
    virtual int PendingCompletions() const = 0;

    // Events, raised at once on the calling (UI) thread.
    // A message the page (a document of the page's origin) posted.
    virtual bool RaiseWebMessage(const std::wstring& json) = 0;
    // A message the top frame's document at `source` posted.
    virtual bool RaiseWebMessageFrom(const std::wstring& source, const std::wstring& json) = 0;
    virtual NavigationResult RaiseNavigationStarting(const std::wstring& uri) = 0;
    // A frame inside the page starts a navigation.
    virtual NavigationResult RaiseFrameNavigationStarting(const std::wstring& uri) = 0;
    virtual bool RaiseNavigationCompleted(bool success) = 0;
    // `userInitiated`: the request comes from a user gesture (a click on a link).
    virtual NewWindowResult RaiseNewWindowRequested(const std::wstring& uri, bool userInitiated = true) = 0;
    virtual DownloadResult RaiseDownloadStarting(const std::wstring& mimeType, const std::wstring& proposedPath) = 0;
    virtual bool RaiseBytesReceived(int download, int64_t received, int64_t total) = 0;
    // The state becomes `state` and state changed is raised; the operation's result
    // file path is what the host set when the download started.
    virtual bool RaiseDownloadState(int download, COREWEBVIEW2_DOWNLOAD_STATE state) = 0;

    // Handlers the web view currently has, for one event ("WebMessageReceived", ...,
    // "FrameNavigationStarting", "DownloadStarting", or "BytesReceivedChanged" /
    // "StateChanged" of all downloads).
    virtual int Subscribers(const std::string& event) const = 0;

    // Environments handed out since Reset.
    virtual int EnvironmentsCreated() const = 0;
    // Of those, the ones someone besides the runtime still references.
    virtual int EnvironmentsHeld() const = 0;
    // For each controller made since Reset, in order, the environment that made it
    // (1 for the first environment handed out, 2 for the second ...).
    virtual std::vector<int> ControllerSources() const = 0;

    // Fake objects alive (whoever holds them).
    virtual int LiveObjects() const = 0;
    // Host objects the fake still holds, plus those it let go of while their count
    // stayed above zero (someone else, the host, still held them then).
    virtual int HostObjectsHeld() const = 0;
    // Releases every reference the fake itself keeps (the runtime's part), so that
    // LiveObjects counts only what others hold.
    virtual void DropOwnReferences() = 0;

protected:
    ~Control() = default;
};

using ControlFunction = Control* (*)();
inline constexpr char kControlFunctionName[] = "CranzelFakeWebView2";

}  // namespace cranzel::test::fake_webview2
