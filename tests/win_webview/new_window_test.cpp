// New-window requests: web addresses go to the user's default browser when the system
// reports a connection; everything else stays with WebView2's own handling.

#include <gtest/gtest.h>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2NewWindow = WinBrowserTest;

TEST_F(WebView2NewWindow, AWebAddressOpensInTheDefaultBrowserAndTheRequestIsHandled) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    const fake_webview2::NewWindowResult result =
        fake->RaiseNewWindowRequested(L"https://example.com/caf\u00e9?q=\u6771");
    EXPECT_TRUE(result.delivered);
    EXPECT_TRUE(result.handled);
    EXPECT_EQ(shell.connectionChecks, 1);
    EXPECT_EQ(shell.opened,
              (std::vector<std::wstring>{L"parent|open|https://example.com/caf\u00e9?q=\u6771|null|null|" +
                                         std::to_wstring(SW_SHOWNORMAL)}));
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"NewWindowArgs.get_Uri", "NewWindowArgs.put_Handled(1)"}));
}

TEST_F(WebView2NewWindow, WithoutAConnectionTheRequestIsLeftToWebView2) {
    shell.connected = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    EXPECT_FALSE(fake->RaiseNewWindowRequested(L"https://example.com/").handled);
    EXPECT_EQ(shell.connectionChecks, 1);
    EXPECT_TRUE(shell.opened.empty());
    EXPECT_TRUE(fake->Calls().empty()) << "the address is not even read";
}

TEST_F(WebView2NewWindow, AFailedShellCallLeavesTheRequestToWebView2) {
    shell.shellResult = SE_ERR_NOASSOC;
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_FALSE(fake->RaiseNewWindowRequested(L"http://example.com/").handled);
    EXPECT_EQ(shell.opened.size(), 1u);
}

TEST_F(WebView2NewWindow, WithoutTheSecondArgumentsInterfaceNothingIsAsked) {
    fake->Settings().offerNewWindowArgs2 = false;
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_FALSE(fake->RaiseNewWindowRequested(L"https://example.com/").handled);
    EXPECT_EQ(shell.connectionChecks, 0);
    EXPECT_TRUE(shell.opened.empty());
}

class OtherSchemes : public WinBrowserTest, public ::testing::WithParamInterface<const wchar_t*> {};

// A page must not make the system start whatever handles a scheme (files, programs).
TEST_P(OtherSchemes, AreNeverHandedToTheShell) {
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_FALSE(fake->RaiseNewWindowRequested(GetParam()).handled);
    EXPECT_TRUE(shell.opened.empty());
}

INSTANTIATE_TEST_SUITE_P(WebView2NewWindow, OtherSchemes,
                         ::testing::Values(L"file:///C:/Windows/System32/calc.exe", L"C:\\Windows\\notepad.exe",
                                           L"ms-settings:privacy", L"mailto:a@example.com", L"javascript:alert(1)",
                                           L"httpx://example.com/", L"", L"\\\\server\\share\\run.bat"));

TEST_F(WebView2NewWindow, TheSchemeIsComparedWithoutRegardToCase) {
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(fake->RaiseNewWindowRequested(L"HTTPS://EXAMPLE.COM/").handled);
    EXPECT_TRUE(fake->RaiseNewWindowRequested(L"Http://example.com/").handled);
}

}  // namespace
}  // namespace cranzel::test
