// The browser's life: what the host asks of WebView2 from OpenBrowser to Ready and in
// what order, what it does when a step fails, closing, reopening, and completions
// that arrive after the editor closed.

#include <gtest/gtest.h>

#include <ostream>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using fake_webview2::EnvironmentAnswer;
using fake_webview2::Switches;
using WebView2Lifetime = WinBrowserTest;

// WebView2 answers through completions that the message loop delivers, and this test never pumps.
// The log therefore holds just what OpenBrowser did before returning.
TEST_F(WebView2Lifetime, OpenBrowserReturnsTheParentBeforeAnyCompletionHasRun) {
    EXPECT_EQ(view->OpenBrowser(parent), parent);
    EXPECT_TRUE(view->events.empty());
    EXPECT_FALSE(view->Browser().BrowserExists());
    // The whole log is compared, so an added, missing or reordered entry fails. The null first
    // argument names no browser folder, which makes WebView2 look for an installed runtime.
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{
                                 "CreateCoreWebView2EnvironmentWithOptions(null, " + ExpectedUserDataFolder() + ")",
                                 "Options.TargetCompatibleBrowserVersion=131.0.2903.40",
                                 "Options.AllowSingleSignOnUsingOSPrimaryAccount=0",
                                 "Options.ExclusiveUserDataFolderAccess=0",
                                 "Options.IsCustomCrashReportingEnabled=0",
                             }));
    // A completion is waiting, so the empty event list above means "not yet" and not that the
    // request failed.
    EXPECT_GT(fake->PendingCompletions(), 0);
}

TEST_F(WebView2Lifetime, TheBrowserIsConfiguredInOrderAndThenTheOwnerIsTold) {
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_EQ(view->events.size(), 1u);
    EXPECT_TRUE(view->Browser().BrowserExists());
    // The order matters: document scripts act on later navigations only, and the subscriptions
    // must stand before the owner is told, because the owner may navigate at once. The page
    // scripts go in by index, 0 to 2.
    const std::vector<std::string> expected = {
        "Environment.CreateCoreWebView2Controller(window)",
        "Controller.get_CoreWebView2",
        "Controller.put_IsVisible(1)",
        "WebView.get_Settings",
        "Settings.put_IsScriptEnabled(1)",
        "Settings.put_AreDefaultScriptDialogsEnabled(1)",
        "Settings.put_IsWebMessageEnabled(1)",
        "Settings.put_AreDefaultContextMenusEnabled(0)",
        "Settings.put_AreDevToolsEnabled(0)",
        std::string("WebView.AddScriptToExecuteOnDocumentCreated(") + IWebView::kPageScripts[0] + ")",
        std::string("WebView.AddScriptToExecuteOnDocumentCreated(") + IWebView::kPageScripts[1] + ")",
        std::string("WebView.AddScriptToExecuteOnDocumentCreated(") + IWebView::kPageScripts[2] + ")",
        "WebView.add_WebMessageReceived",
        "WebView.add_NavigationStarting",
        "WebView.add_NavigationCompleted",
        "WebView.add_NewWindowRequested",
        "WebView.add_FrameNavigationStarting",
        "WebView.add_DownloadStarting",
        "Controller2.put_DefaultBackgroundColor(0,0,0,0)",
        "Controller.put_Bounds(0,0,0,0)",
    };
    // The comparison starts at the controller request; the test above covers the calls before it.
    EXPECT_EQ(CallsFrom("Environment."), expected);
}

TEST_F(WebView2Lifetime, DeveloperToolsDecideContextMenusAndDevTools) {
    // Set before opening, because the settings are written during start-up. One flag drives both
    // settings, which are 0 in the default sequence above.
    view->EnableDevTools(true);
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(Called("Settings.put_AreDefaultContextMenusEnabled(1)"));
    EXPECT_TRUE(Called("Settings.put_AreDevToolsEnabled(1)"));
}

// Downloads need ICoreWebView2_4 and the background colour needs ICoreWebView2Controller2. A
// runtime lacking either must still reach Ready.
TEST_F(WebView2Lifetime, MissingOptionalInterfacesSkipOnlyTheirSteps) {
    fake->Settings().offerWebView4 = false;
    fake->Settings().offerController2 = false;
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_FALSE(Called("WebView.add_DownloadStarting"));
    EXPECT_FALSE(Called("Controller2.put_DefaultBackgroundColor(0,0,0,0)"));
    EXPECT_TRUE(Called("WebView.add_NewWindowRequested"));
    // The bounds come after both skipped steps, so this call shows that the sequence went on past
    // them.
    EXPECT_TRUE(Called("Controller.put_Bounds(0,0,0,0)"));
}

// One way for the start to fail: the fake is set up with the switches, and lastCall marks how far
// the host may get.
struct FailedStart {
    const char* name;
    Switches switches;
    const char* lastCall;  // the last call the host makes
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through WithParamInterface, since the fixture already brings in the
// googletest base class and TestWithParam would bring a second one.
class FailedStarts : public WinBrowserTest, public ::testing::WithParamInterface<FailedStart> {};

TEST_P(FailedStarts, LeaveTheEditorAreaEmptyAndDropScripts) {
    // The switches must be in place before OpenBrowser, which asks for the environment before it
    // returns.
    fake->Reset(GetParam().switches);
    EXPECT_EQ(view->OpenBrowser(parent), parent);
    // No event announces a failed start, so the test pumps for a fixed time instead of waiting for
    // a condition.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(view->events.empty());
    EXPECT_FALSE(view->Browser().BrowserExists());
    bool completed = false;
    // Without a browser the script is dropped together with its callback, so a caller can't count
    // on the callback to learn of the failure.
    view->RunScript("1", [&](const std::string&) { completed = true; });
    view->NavigateToHtml("<p>x</p>");
    view->NavigateToFile("C:\\b\\web\\index.html");
    PumpFor(std::chrono::milliseconds(20));
    EXPECT_FALSE(completed);
    // Fatal, because back() on an empty list is undefined.
    ASSERT_FALSE(fake->Calls().empty());
    // Checked after the script and both navigations, so it also shows that none of them reached
    // WebView2. It stands before CloseBrowser, which may add a call of its own.
    EXPECT_EQ(fake->Calls().back(), GetParam().lastCall);
    view->CloseBrowser();  // harmless whatever was made
}

// Starts from the default switches and applies one change, so each case differs from a working
// start in one point. A plain function pointer is enough because the lambdas capture nothing.
Switches With(void (*change)(Switches&)) {
    Switches switches;
    change(switches);
    return switches;
}

// The first two cases share a last call: the options are read, but no environment arrives to ask
// for a controller. NoWebView gets furthest, with a controller that yields no web view. The names
// become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    WebView2Lifetime, FailedStarts,
    ::testing::Values(
        FailedStart{"NoRuntime", With([](Switches& s) { s.environment = EnvironmentAnswer::kNoCall; }),
                    "Options.IsCustomCrashReportingEnabled=0"},
        FailedStart{"NoEnvironment", With([](Switches& s) { s.environment = EnvironmentAnswer::kNothing; }),
                    "Options.IsCustomCrashReportingEnabled=0"},
        FailedStart{"NoController", With([](Switches& s) { s.deliverController = false; }),
                    "Environment.CreateCoreWebView2Controller(window)"},
        FailedStart{"NoWebView", With([](Switches& s) { s.offerWebView = false; }), "Controller.get_CoreWebView2"}),
    [](const ::testing::TestParamInfo<FailedStart>& info) { return std::string(info.param.name); });

TEST_F(WebView2Lifetime, CloseBrowserClosesTheControllerLastAndEndsEverySubscription) {
    ASSERT_TRUE(OpenAndWaitReady());
    // Drops the start-up calls, so that the exact comparison below sees closing alone.
    fake->ClearCalls();
    view->CloseBrowser();
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"Controller.Close"}));
    EXPECT_FALSE(view->Browser().BrowserExists());
    // The log shows nothing but Close, so the end of the subscription is read from the fake's own
    // count.
    EXPECT_EQ(fake->Subscribers("WebMessageReceived"), 0);
    // The parent window is still reported after closing; BrowserExists is what tells whether a
    // browser is there.
    EXPECT_EQ(view->Browser().ParentWindow(), parent);

    view->CloseBrowser();  // twice in a row: nothing more
    bool completed = false;
    view->RunScript("1", [&](const std::string&) { completed = true; });
    view->NavigateToFile("index.html");
    PumpFor(std::chrono::milliseconds(20));
    // The one Close is still that of the first CloseBrowser: the second close, the script and the
    // navigation added nothing.
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"Controller.Close"}));
    EXPECT_FALSE(completed);
}

TEST_F(WebView2Lifetime, OpenBrowserAfterCloseBrowserStartsAfresh) {
    ASSERT_TRUE(OpenAndWaitReady());
    view->CloseBrowser();
    fake->ClearCalls();
    view->OpenBrowser(parent);
    // Events add up over the view's life, so the second start is done when the count reaches 2,
    // not 1.
    ASSERT_TRUE(PumpUntil([&] { return view->Count("ready") == 2; }));
    // A new environment is requested; the one from the first start is not reused.
    EXPECT_EQ(fake->Calls().front(),
              "CreateCoreWebView2EnvironmentWithOptions(null, " + ExpectedUserDataFolder() + ")");
    EXPECT_TRUE(Called("Environment.CreateCoreWebView2Controller(window)"));
    EXPECT_TRUE(view->Browser().BrowserExists());
}

TEST_F(WebView2Lifetime, OpenBrowserWhileOpenReplacesTheBrowser) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    view->OpenBrowser(parent);
    // Read before any pumping: the old controller is closed inside OpenBrowser, ahead of the new
    // environment request.
    EXPECT_EQ(fake->Calls().front(), "Controller.Close");
    ASSERT_TRUE(PumpUntil([&] { return view->Count("ready") == 2; }));
}

TEST_F(WebView2Lifetime, AnEnvironmentArrivingAfterCloseBrowserIsNotUsed) {
    // Held from the start, so the environment's completion is still outstanding when CloseBrowser
    // runs and arrives only on release.
    fake->Settings().holdCompletions = true;
    view->OpenBrowser(parent);
    view->CloseBrowser();
    fake->ReleaseCompletions();
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_FALSE(Called("Environment.CreateCoreWebView2Controller(window)"));
    EXPECT_TRUE(view->events.empty());
}

TEST_F(WebView2Lifetime, AControllerArrivingAfterCloseBrowserIsClosed) {
    view->OpenBrowser(parent);
    ASSERT_TRUE(PumpUntil([&] { return Called("Environment.CreateCoreWebView2Controller(window)"); }));
    // Held only from here, so the environment has got through and the controller's completion is
    // the one that comes late.
    fake->Settings().holdCompletions = true;
    view->CloseBrowser();
    fake->ReleaseCompletions();
    // The late controller is a live object that CloseBrowser could not yet know of, so its
    // completion has to close it. It must not go on to configure it, as the next check shows.
    ASSERT_TRUE(PumpUntil([&] { return Called("Controller.Close"); }));
    EXPECT_FALSE(Called("Controller.get_CoreWebView2"));
    EXPECT_TRUE(view->events.empty());
}

TEST_F(WebView2Lifetime, CompletionsArrivingAfterTheOwnerIsGoneDoNothing) {
    view->OpenBrowser(parent);
    ASSERT_TRUE(PumpUntil([&] { return Called("Environment.CreateCoreWebView2Controller(window)"); }));
    fake->Settings().holdCompletions = true;
    // Destroys the owner while the controller request is outstanding. The completion must then
    // close the controller without touching the view.
    view.reset();
    fake->ReleaseCompletions();
    ASSERT_TRUE(PumpUntil([&] { return Called("Controller.Close"); }));
}

TEST_F(WebView2Lifetime, TheOwnerMayCloseTheBrowserFromInsideAnEvent) {
    ASSERT_TRUE(OpenAndWaitReady());
    view->onEvent = [&](const WebViewEvent& event) {
        // CloseBrowser runs here inside the delivery of the message, so the delivering code must
        // cope with the browser being gone when this call returns.
        if (event.kind == "message") view->CloseBrowser();
    };
    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"bye\"}"));
    EXPECT_FALSE(view->Browser().BrowserExists());
    EXPECT_TRUE(Called("Controller.Close"));
    // False because no handler is left to take the message, which is why the count below stays at
    // 1.
    EXPECT_FALSE(fake->RaiseWebMessage(L"{\"msg\":\"after\"}"));
    EXPECT_EQ(view->Count("message"), 1);
}

TEST_F(WebView2Lifetime, TheOwnerMayOpenTheFirstPageFromOnBrowserReady) {
    view->onEvent = [&](const WebViewEvent& event) {
        // The navigation is made from within the ready event, so that event may be sent only once
        // the browser can take a page.
        if (event.kind == "ready") view->NavigateToHtml("<p>first</p>");
    };
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(Called("WebView.NavigateToString(<p>first</p>)"));
    ASSERT_TRUE(PumpUntil([&] { return view->Count("loaded") == 1; }));
}

}  // namespace
}  // namespace cranzel::test
