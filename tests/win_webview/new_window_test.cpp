// New-window requests: a web address the user asked for goes to the user's default
// browser when the system reports a connection, one per gesture; every request is
// handled, so that WebView2 never opens a window of its own, in which the page would
// run unconfined.

#include <gtest/gtest.h>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2NewWindow = WinBrowserTest;

TEST_F(WebView2NewWindow, AWebAddressOpensInTheDefaultBrowserAndTheRequestIsHandled) {
    ASSERT_TRUE(OpenAndWaitReady());
    // Opening the browser logs calls of its own, so the log is emptied here. Line-by-line
    // comparison with the two expected entries at the end works only from an empty log.
    fake->ClearCalls();
    const fake_webview2::NewWindowResult result =
        fake->RaiseNewWindowRequested(L"https://example.com/caf\u00e9?q=\u6771");
    EXPECT_TRUE(result.delivered);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(shell.connectionChecks, 1);
    // "parent" shows that the shell call got the editor's parent window as its owner, and "null"
    // stands for a null pointer, not for empty text. The address keeps its non-ASCII characters as
    // they are, without percent-encoding.
    EXPECT_EQ(shell.opened,
              (std::vector<std::wstring>{L"parent|open|https://example.com/caf\u00e9?q=\u6771|null|null|" +
                                         std::to_wstring(SW_SHOWNORMAL)}));
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"NewWindowArgs.get_Uri", "NewWindowArgs.put_Handled(1)"}));
}

TEST_F(WebView2NewWindow, WithoutAConnectionTheRequestIsRefused) {
    shell.connected = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    const fake_webview2::NewWindowResult result = fake->RaiseNewWindowRequested(L"https://example.com/");
    EXPECT_TRUE(result.handled);
    EXPECT_FALSE(result.runtimeWindowOpened);
    EXPECT_EQ(shell.connectionChecks, 1);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"NewWindowArgs.put_Handled(1)"}))
        << "the address is not even read";
}

TEST_F(WebView2NewWindow, AFailedShellCallOpensNoWindowOfWebView2sOwn) {
    // SE_ERR_NOASSOC is 31, and ShellExecute reports success only above 32. The replaced call
    // records its arguments before it returns this value, so one entry below means one attempt and
    // no retry after the failure.
    shell.shellResult = SE_ERR_NOASSOC;
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::NewWindowResult result = fake->RaiseNewWindowRequested(L"http://example.com/");
    EXPECT_TRUE(result.handled);
    EXPECT_FALSE(result.runtimeWindowOpened);
    EXPECT_EQ(shell.opened.size(), 1u);
}

TEST_F(WebView2NewWindow, WithoutTheSecondArgumentsInterfaceNothingIsAsked) {
    fake->Settings().offerNewWindowArgs2 = false;
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(fake->RaiseNewWindowRequested(L"https://example.com/").handled);
    // Zero checks, against one in the test without a connection, show that this refusal comes
    // before the system is asked about the network.
    EXPECT_EQ(shell.connectionChecks, 0);
    EXPECT_TRUE(shell.opened.empty());
}

class OtherSchemes : public WinBrowserTest, public ::testing::WithParamInterface<const wchar_t*> {};

// A page must not make the system start whatever handles a scheme (files, programs).
TEST_P(OtherSchemes, AreNeverHandedToTheShellNorOpenedByWebView2) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::NewWindowResult result = fake->RaiseNewWindowRequested(GetParam());
    EXPECT_TRUE(result.handled);
    EXPECT_FALSE(result.runtimeWindowOpened);
    EXPECT_TRUE(shell.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(WebView2NewWindow, OtherSchemes,
                         ::testing::Values(L"file:///C:/Windows/System32/calc.exe", L"C:\\Windows\\notepad.exe",
                                           L"ms-settings:privacy", L"mailto:a@example.com", L"javascript:alert(1)",
                                           L"httpx://example.com/", L"", L"\\\\server\\share\\run.bat"));

class UpperCaseSchemes : public WinBrowserTest, public ::testing::WithParamInterface<const wchar_t*> {};

TEST_P(UpperCaseSchemes, AreWebAddressesToo) {
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(fake->RaiseNewWindowRequested(GetParam()).handled);
    // One shell call shows that the scheme was recognised whatever its case, where the handled
    // flag alone would also be set for a refused address.
    EXPECT_EQ(shell.opened.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(WebView2NewWindow, UpperCaseSchemes,
                         ::testing::Values(L"HTTPS://EXAMPLE.COM/", L"Http://example.com/"));

// A script opens nothing on its own, however often it asks.
TEST_F(WebView2NewWindow, ARequestWithoutAUserGestureIsRefused) {
    ASSERT_TRUE(OpenAndWaitReady());
    for (int i = 0; i < 50; ++i) {
        // The false argument marks the request as made without a user gesture; the other tests
        // leave it at its default.
        const fake_webview2::NewWindowResult result = fake->RaiseNewWindowRequested(L"https://example.com/", false);
        EXPECT_TRUE(result.handled);
        EXPECT_FALSE(result.runtimeWindowOpened);
    }
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_EQ(shell.connectionChecks, 0);
}

TEST_F(WebView2NewWindow, OneGestureOpensOneWindowAndALaterGestureAnother) {
    ASSERT_TRUE(OpenAndWaitReady());
    // No messages are pumped between the requests, so all fifty follow at once. Each is handled,
    // but together they give a single shell call.
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(fake->RaiseNewWindowRequested(L"https://example.com/" + std::to_wstring(i)).handled);
    EXPECT_EQ(shell.opened.size(), 1u);
    // Both requests are raised in the same way, so only the 1.1 s that pass here make the next one
    // count as a later gesture.
    PumpFor(std::chrono::milliseconds(1100));
    EXPECT_TRUE(fake->RaiseNewWindowRequested(L"https://example.com/later").handled);
    // This must be an ASSERT, since the next line reads the second element.
    ASSERT_EQ(shell.opened.size(), 2u);
    EXPECT_NE(shell.opened[1].find(L"https://example.com/later"), std::wstring::npos);
}

}  // namespace
}  // namespace cranzel::test
