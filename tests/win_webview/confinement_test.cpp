// What keeps a page the plug-in did not ship away from the parameters: no frame leaves
// the page's origin, whatever the owner answers (its default allows everything);
// messages are heard only from the page, whole, within their bound and a budget.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "webview/json_limits.h"
#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2Confinement = WinBrowserTest;

struct Address {
    const wchar_t* uri;
    bool shown;  // the editor's frames may show it
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const Address& c, std::ostream* out) { *out << Narrow(c.uri); }

class Navigations : public WinBrowserTest, public ::testing::WithParamInterface<Address> {};

TEST_P(Navigations, LeaveThePagesOriginForNoFrameThoughTheOwnerAllows) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::NavigationResult top = fake->RaiseNavigationStarting(GetParam().uri);
    const fake_webview2::NavigationResult frame = fake->RaiseFrameNavigationStarting(GetParam().uri);
    EXPECT_TRUE(top.delivered);
    EXPECT_TRUE(frame.delivered);
    EXPECT_EQ(top.cancelled, !GetParam().shown);
    EXPECT_EQ(frame.cancelled, !GetParam().shown);
    // The owner is asked all the same, as about every navigation.
    EXPECT_EQ(view->Texts("navigation"), (std::vector<std::string>(2, Narrow(GetParam().uri))));
}

INSTANTIATE_TEST_SUITE_P(
    WebView2Confinement, Navigations,
    ::testing::Values(
        Address{L"https://cranzel.example/index.html", true}, Address{L"https://cranzel.example", true},
        Address{L"https://cranzel.example/js/a.js?x=1#y", true},
        Address{L"blob:https://cranzel.example/5d0a3c2e-8f7b-4c1e-9a2d-0e6f1b7c3a44", true},
        Address{L"about:blank", true}, Address{L"about:srcdoc", true}, Address{L"https://evil.example/", false},
        Address{L"https://cranzel.example.evil.example/", false}, Address{L"https://cranzel.examplex/", false},
        Address{L"http://cranzel.example/index.html", false}, Address{L"cranzel://cranzel.example/index.html", false},
        Address{L"blob:https://evil.example/5d0a3c2e", false}, Address{L"file:///C:/Users/Public/x.html", false},
        Address{L"data:text/html,<script>IPlugSendMsg({})</script>", false}, Address{L"javascript:alert(1)", false},
        Address{L"about:config", false}, Address{L"", false}));

TEST_F(WebView2Confinement, TheOwnersRefusalStillCancels) {
    view->allowNavigation = [](const std::string&) { return false; };
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(fake->RaiseNavigationStarting(L"https://cranzel.example/index.html").cancelled);
    EXPECT_TRUE(fake->RaiseFrameNavigationStarting(L"about:blank").cancelled);
}

struct Source {
    const wchar_t* uri;
    bool heard;
};

void PrintTo(const Source& c, std::ostream* out) { *out << Narrow(c.uri); }

class MessageSources : public WinBrowserTest, public ::testing::WithParamInterface<Source> {};

TEST_P(MessageSources, AreHeardOnlyFromThePagesOrigin) {
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(fake->RaiseWebMessageFrom(GetParam().uri, L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":1}"));
    EXPECT_EQ(view->Count("message"), GetParam().heard ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(WebView2Confinement, MessageSources,
                         ::testing::Values(Source{L"https://cranzel.example/index.html", true},
                                           Source{L"https://cranzel.example/", true},
                                           Source{L"https://evil.example/index.html", false},
                                           Source{L"https://cranzel.example.evil.example/", false},
                                           Source{L"http://cranzel.example/index.html", false},
                                           Source{L"about:blank", false}, Source{L"data:text/html,x", false},
                                           Source{L"", false}));

// The plug-in's own document text (the page missing) posts as the page does; an empty
// document the page navigates to does not.
TEST_F(WebView2Confinement, TheHostsDocumentTextIsHeardAnEmptyDocumentOfThePagesIsNot) {
    ASSERT_TRUE(OpenAndWaitReady());
    const std::wstring keyDown = L"{\"msg\":\"SKPFUI\",\"keyCode\":32}";
    view->NavigateToHtml("<p>no page</p>");
    ASSERT_TRUE(PumpUntil([&] { return view->Count("loaded") == 1; }));
    EXPECT_TRUE(fake->RaiseWebMessageFrom(L"about:blank", keyDown));
    EXPECT_EQ(view->Count("message"), 1);

    view->NavigateToFile("C:\\b\\web\\index.html");
    ASSERT_TRUE(PumpUntil([&] { return view->Count("loaded") == 2; }));
    EXPECT_FALSE(fake->RaiseNavigationStarting(L"about:blank").cancelled);
    EXPECT_TRUE(fake->RaiseNavigationStarting(L"data:text/html,<p>x</p>").cancelled) << "no document text pending";
    EXPECT_TRUE(fake->RaiseWebMessageFrom(L"about:blank", keyDown));
    EXPECT_EQ(view->Count("message"), 1);
}

// A message of `units` UTF-16 units: an object whose last member pads it with `pad`.
std::wstring MessageOfUnits(std::size_t units, wchar_t pad = L'x') {
    const std::wstring head = L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.5,\"pad\":\"";
    const std::wstring tail = L"\"}";
    return head + std::wstring(units - head.size() - tail.size(), pad) + tail;
}

TEST_F(WebView2Confinement, AMessageIsBoundedInUtf8AndPassesWholeOrNotAtAll) {
    ASSERT_TRUE(OpenAndWaitReady());
    struct Case {
        const char* name;
        std::wstring json;
        bool heard;
    };
    const std::size_t kMax = kMaxPageMessageBytes;
    for (const Case& c : {
             Case{"at the bound", MessageOfUnits(kMax), true},
             Case{"one unit over", MessageOfUnits(kMax + 1), false},
             Case{"ten megabytes", MessageOfUnits(10 << 20), false},
             // Two bytes of UTF-8 each: within the bound in units, over it in bytes.
             Case{"over in UTF-8", MessageOfUnits(kMax / 2 + 100, L'\u00e9'), false},
             Case{"within in UTF-8", MessageOfUnits(kMax / 2 - 100, L'\u00e9'), true},
             Case{"a NUL escaped in a member", L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":1,\"x\":\"\\u0000\"}",
                  false},
             Case{"a string with a NUL", L"\"{\\\"msg\\\":\\\"SPVFUI\\\"}\\u0000garbage\"", false},
             Case{"an escaped backslash before u0000", L"{\"msg\":\"SPVFUI\",\"x\":\"\\\\u0000\"}", true},
             Case{"a lone surrogate", std::wstring(L"{\"msg\":\"") + wchar_t(0xD800) + L"\"}", false},
         }) {
        const int before = view->Count("message");
        EXPECT_TRUE(fake->RaiseWebMessage(c.json)) << c.name;
        ASSERT_EQ(view->Count("message"), before + (c.heard ? 1 : 0)) << c.name;
        if (c.heard) {
            EXPECT_EQ(view->Texts("message").back(), Narrow(c.json)) << c.name;
        }
    }
}

// A page flooding the largest messages: a burst of them reaches the owner, the rest is
// dropped as it arrives, and a small message gets through again a moment later.
TEST_F(WebView2Confinement, AFloodOfTheLargestMessagesIsDroppedAndTheEditorStaysWorking) {
    ASSERT_TRUE(OpenAndWaitReady());
    const std::wstring largest = MessageOfUnits(kMaxPageMessageBytes);
    constexpr int kFlood = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlood; ++i) ASSERT_TRUE(fake->RaiseWebMessage(largest));
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    const int heard = view->Count("message");
    // A burst of a megabyte at once and a megabyte a second after it.
    EXPECT_GE(heard, 16);
    EXPECT_LE(heard, 16 + static_cast<int>(elapsedMs / 62) + 1) << "in " << elapsedMs << " ms";
    view->events.clear();

    const std::wstring edit = L"{\"msg\":\"SPVFUI\",\"paramIdx\":3,\"value\":0.25}";
    EXPECT_TRUE(PumpUntil([&] { return fake->RaiseWebMessage(edit) && view->Count("message") == 1; },
                          std::chrono::milliseconds(500)));
    EXPECT_EQ(view->Texts("message"), (std::vector<std::string>{Narrow(edit)}));
}

}  // namespace
}  // namespace cranzel::test
