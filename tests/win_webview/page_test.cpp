// The page: navigation to files and documents, scripts run in the page and their
// results, messages from the page, and the texts that cross between UTF-8 and UTF-16.

#include <gtest/gtest.h>

#include <ostream>

#include <optional>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2Page = WinBrowserTest;

// One path in UTF-8 with the two log entries it must lead to. The mapping and the address are
// written as the fake logs them, also in UTF-8.
struct FileNavigation {
    const char* name;
    std::string path;
    std::string mapping;  // the SetVirtualHostNameToFolderMapping call
    std::string address;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const FileNavigation& c, std::ostream* out) { *out << c.name; }

class FileNavigations : public WinBrowserTest, public ::testing::WithParamInterface<FileNavigation> {};

TEST_P(FileNavigations, MapTheFolderAndNavigateToTheFileUnderTheVirtualHost) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    view->NavigateToFile(GetParam().path);
    // The comparison also fixes the order: the folder has to be mapped before the navigation, or
    // the virtual host would not yet lead to the file.
    EXPECT_EQ(fake->Calls(),
              (std::vector<std::string>{GetParam().mapping, "WebView.Navigate(" + GetParam().address + ")"}));
    // The address comes back to the owner as the navigation to allow.
    ASSERT_TRUE(PumpUntil([&] { return view->Count("loaded") == 1; }));
    EXPECT_EQ(view->Texts("navigation"), (std::vector<std::string>{GetParam().address}));
}

// The path is split at its last separator of either kind: "C:\a/b\c.html" gives the folder
// "C:\a/b" and the file "c.html". A bare file name gives an empty folder. The folder keeps its
// slashes as written, and the name goes into the address with its spaces and non-ASCII characters
// unescaped.
INSTANTIATE_TEST_SUITE_P(
    WebView2Page, FileNavigations,
    ::testing::Values(
        FileNavigation{"FullPath", "C:\\b\\web\\index.html",
                       "WebView3.SetVirtualHostNameToFolderMapping(cranzel.example, C:\\b\\web, 2)",
                       "https://cranzel.example/index.html"},
        FileNavigation{"BareFileName", "index.html", "WebView3.SetVirtualHostNameToFolderMapping(cranzel.example, , 2)",
                       "https://cranzel.example/index.html"},
        FileNavigation{"ForwardSlashes", "C:/b/web/page.html",
                       "WebView3.SetVirtualHostNameToFolderMapping(cranzel.example, C:/b/web, 2)",
                       "https://cranzel.example/page.html"},
        FileNavigation{"LastSeparatorOfEitherKind", "C:\\a/b\\c.html",
                       "WebView3.SetVirtualHostNameToFolderMapping(cranzel.example, C:\\a/b, 2)",
                       "https://cranzel.example/c.html"},
        FileNavigation{
            "NonAscii", "C:\\Users\\Jos\xC3\xA9\\\xE6\x9D\xB1\\web\\p\xC3\xA1gina \xF0\x9D\x84\x9E.html",
            "WebView3.SetVirtualHostNameToFolderMapping(cranzel.example, C:\\Users\\Jos\xC3\xA9\\\xE6\x9D\xB1"
            "\\web, 2)",
            "https://cranzel.example/p\xC3\xA1gina \xF0\x9D\x84\x9E.html"}),
    [](const ::testing::TestParamInfo<FileNavigation>& info) { return std::string(info.param.name); });

// Mapping a folder needs the WebView3 interface. Without it the mapping call is left out of the
// log, while the address stays the same as with it.
TEST_F(WebView2Page, WithoutTheVirtualHostInterfaceTheFileIsStillNavigatedTo) {
    fake->Settings().offerWebView3 = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    view->NavigateToFile("C:\\b\\web\\index.html");
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"WebView.Navigate(https://cranzel.example/index.html)"}));
}

TEST_F(WebView2Page, TheAddressIsCutAt2047Bytes) {
    fake->Settings().autoNavigate = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    view->NavigateToFile("C:\\b\\" + std::string(3000, 'x'));
    const std::string address = "https://cranzel.example/" + std::string(2047 - 24, 'x');
    ASSERT_EQ(address.size(), 2047u);
    EXPECT_TRUE(Called("WebView.Navigate(" + address + ")"));
}

TEST_F(WebView2Page, NavigateToHtmlShowsTheDocumentText) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    // The two bytes of U+00F1 and the four of U+1F39B must survive the way to UTF-16 and back into
    // the log, the latter through a surrogate pair. The entity stays as written, since only the
    // page decodes it.
    const std::string html = "<h3>CRANZEL: no se encontr&oacute; \xC3\xB1 \xF0\x9F\x8E\x9B</h3>";
    view->NavigateToHtml(html);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"WebView.NavigateToString(" + html + ")"}));
    ASSERT_TRUE(PumpUntil([&] { return view->Count("loaded") == 1; }));
}

TEST_F(WebView2Page, ARefusedNavigationIsCancelledAndAFailedOneRaisesNothing) {
    ASSERT_TRUE(OpenAndWaitReady());
    // The owner's answer decides: an address that contains "evil" is refused, any other is
    // allowed.
    view->allowNavigation = [](const std::string& url) { return url.find("evil") == std::string::npos; };
    const fake_webview2::NavigationResult refused = fake->RaiseNavigationStarting(L"https://evil.example/\u00e9");
    EXPECT_TRUE(refused.delivered);
    EXPECT_TRUE(refused.cancelled);
    EXPECT_TRUE(Called("NavigationStartingArgs.put_Cancel(1)"));
    // The refused address is recorded as well, because the owner has to see it in order to refuse
    // it. U+00E9 arrives as the bytes C3 A9.
    EXPECT_EQ(view->Texts("navigation").back(), "https://evil.example/\xC3\xA9");

    const fake_webview2::NavigationResult allowed = fake->RaiseNavigationStarting(L"https://cranzel.example/x");
    EXPECT_FALSE(allowed.cancelled);

    EXPECT_TRUE(fake->RaiseNavigationCompleted(false));
    // Zero here shows that neither opening the browser nor the failed navigation counted as a
    // load, so the one below comes from the successful completion.
    EXPECT_EQ(view->Count("loaded"), 0);
    EXPECT_TRUE(fake->RaiseNavigationCompleted(true));
    EXPECT_EQ(view->Count("loaded"), 1);
}

TEST_F(WebView2Page, APageMessageReachesTheOwnerAsTheJsonWebView2Made) {
    ASSERT_TRUE(OpenAndWaitReady());
    // U+1D11E lies outside the basic plane: two UTF-16 units in the message, four bytes (F0 9D 84
    // 9E) at the owner.
    const std::wstring object =
        L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.8,\"t\":\"Gr\u00fc\u00dfe \U0001D11E\"}";
    EXPECT_TRUE(fake->RaiseWebMessage(object));
    EXPECT_TRUE(fake->RaiseWebMessage(L"\"plain \u6771\""));
    // The second message is a JSON string and keeps its quotes: the owner gets JSON text, not the
    // decoded value.
    EXPECT_EQ(view->Texts("message"), (std::vector<std::string>{Narrow(object), "\"plain \xE6\x9D\xB1\""}));
}

TEST_F(WebView2Page, AScriptRunsWithItsTextAndItsResultReachesTheCompletion) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->Settings().scriptResult = std::wstring(L"\"Gr\u00fc\u00dfe \U0001D11E\"");
    fake->ClearCalls();
    // An optional tells a completion that has not run from one that ran with empty text.
    std::optional<std::string> result;
    view->RunScript("SPVFD(3, 0.8); // \xC3\xA9 \xF0\x9D\x84\x9E", [&](const std::string& json) { result = json; });
    EXPECT_EQ(fake->Calls(),
              (std::vector<std::string>{"WebView.ExecuteScript(SPVFD(3, 0.8); // \xC3\xA9 \xF0\x9D\x84\x9E)"}));
    EXPECT_FALSE(result) << "the result arrives later, through the message loop";
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    // The literal is split after \x9F because a hex escape takes every hex digit that follows, and
    // the "e" of the word would become part of it.
    EXPECT_EQ(*result,
              "\"Gr\xC3\xBC\xC3\x9F"
              "e \xF0\x9D\x84\x9E\"");
}

TEST_F(WebView2Page, AScriptWithoutResultTextOrWithoutCompletionCallsNothing) {
    ASSERT_TRUE(OpenAndWaitReady());
    // With no value set, the fake has no result text to give, which differs from a result that is
    // an empty string.
    fake->Settings().scriptResult.reset();
    bool completed = false;
    view->RunScript("1", [&](const std::string&) { completed = true; });
    // The completion is an empty std::function; calling it would throw std::bad_function_call, so
    // it has to be tested before use. The script itself still runs, as the last line checks.
    view->RunScript("2", {});
    // There is no event to wait for when nothing should happen, so the loop runs for a fixed time.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(completed);
    EXPECT_TRUE(Called("WebView.ExecuteScript(2)"));
}

TEST_F(WebView2Page, AScriptResultArrivingAfterCloseBrowserIsDropped) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->Settings().holdCompletions = true;
    bool completed = false;
    view->RunScript("1", [&](const std::string&) { completed = true; });
    // The order is the point of the test: the result is held back, the browser closes, and only
    // then is the result released to an editor that no longer has a browser.
    view->CloseBrowser();
    fake->ReleaseCompletions();
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(completed);
}

TEST_F(WebView2Page, TextThatIsNotUtf8CrossesAsEmptyText) {
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    // C3 starts a two-byte sequence and "(" cannot continue it. The whole text turns empty,
    // including the valid "bad " before it, and ExecuteScript is still called.
    view->RunScript("bad \xC3(", {});
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"WebView.ExecuteScript()"}));
}

}  // namespace
}  // namespace cranzel::test
