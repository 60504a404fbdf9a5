// Navigation decisions: the page address of a file path, the owner's refusals, failed
// loads, and that neither new windows nor addresses away open anything on the
// desktop without the user.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

class Navigation : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        WriteStandardPage();
        WriteFile("second.html", "<body>second</body>");
        StubTheDesktopOpener();
        ASSERT_TRUE(OpenAndWaitReady());
    }

    // Refuses every navigation, so that only the address asked about is seen.
    std::string AddressAskedFor(const std::string& path) {
        view->allowNavigation = [](const std::string&) { return false; };
        view->events.clear();
        view->NavigateToFile(path);
        WaitFor([&] { return view->Count("navigation") == 1; });
        const auto asked = view->Texts("navigation");
        return asked.empty() ? std::string() : asked.front();
    }
};

TEST_F(Navigation, AFilePathBecomesThePageAddressOfItsFileName) {
    struct Case {
        const char* path;
        const char* address;
    };
    for (const Case& c : {Case{"/opt/b/web/index.html", "cranzel://cranzel.example/index.html"},
                          Case{"C:\\b\\web\\index.html", "cranzel://cranzel.example/index.html"},
                          Case{"index.html", "cranzel://cranzel.example/index.html"},
                          Case{"/b/web/sub dir/page.html", "cranzel://cranzel.example/page.html"}})
        EXPECT_EQ(AddressAskedFor(c.path), c.address) << c.path;
}

TEST_F(Navigation, ARefusedNavigationIsCancelledAndTheOldPageStays) {
    ASSERT_TRUE(Navigate());
    view->allowNavigation = [](const std::string& url) { return url.find("second") == std::string::npos; };
    view->events.clear();
    Evaluate("location.href = 'second.html'; 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("navigation") == 1; }));
    EXPECT_EQ(view->Texts("navigation").front(), "cranzel://cranzel.example/second.html");
    // Answered and cancelled: the page is still the first one and nothing loaded.
    EXPECT_EQ(Evaluate("location.pathname"), "\"/index.html\"");
    EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
    EXPECT_EQ(view->Count("loaded"), 0);
}

TEST_F(Navigation, OnlySuccessfulNavigationsRaisePageLoaded) {
    ASSERT_TRUE(Navigate());
    view->events.clear();
    view->NavigateToFile((folder / "second.html").string());
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1; }));
    // A file that is not there fails; the next good one loads again.
    Evaluate("location.href = 'missing.html'; 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("navigation") == 2; }));
    ASSERT_TRUE(Navigate());
    EXPECT_EQ(view->Count("loaded"), 2);
}

// Only the top frame showing the page's own origin reaches the plug-in: frames of
// other origins, frames of the page's own, and a top frame sent elsewhere cannot post.
TEST_F(Navigation, OnlyTheTopFrameOfThePagesOriginPosts) {
    const std::string tryPosting =
        "function attempt(name, post) { try { post(); } catch (e) {} }"
        "attempt('shim', () => window.chrome.webview.postMessage({from: FROM + ' shim'}));"
        "attempt('handler', () => window.webkit.messageHandlers.cranzel.postMessage('{\"from\":\"' + FROM + ' "
        "handler\"}'));"
        "attempt('event', () => document.dispatchEvent(new CustomEvent('cranzel-post-message', {detail: '{\"from\":\"' "
        "+ FROM + ' event\"}'})));"
        "attempt('parent', () => parent.IPlugSendMsg({from: FROM + ' parent'}));"
        "attempt('top', () => top.document.dispatchEvent(new CustomEvent('cranzel-post-message', {detail: "
        "'{\"from\":\"' + FROM + ' top\"}'})));";
    WriteFile("tries.js", tryPosting);
    WriteFile("own-frame.html", "<script>const FROM = 'own frame';</script><script src='tries.js'></script>");
    const std::string opaque = "<script>const FROM = 'opaque frame';" + tryPosting + "</script>";
    std::string escaped;
    for (const char c : opaque) escaped += c == '"' ? std::string("&quot;") : std::string(1, c);
    WriteFile("frames.html",
              "<body><iframe sandbox='allow-scripts' srcdoc=\"" + escaped +
                  "\"></iframe>"
                  "<iframe src='data:text/html,<script>window.chrome.webview.postMessage({from: 1})</script>'></iframe>"
                  "<iframe src='https://cranzel.example/elsewhere.html'></iframe>"
                  "<iframe src='own-frame.html'></iframe>"
                  "<script>const FROM = 'top';"
                  "window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.cranzel &&"
                  " window.webkit.messageHandlers.cranzel.postMessage('{\"from\":\"top handler\"}');"
                  "addEventListener('load', () => setTimeout(() => IPlugSendMsg({from: 'top', done: true}), 300));"
                  "</script></body>");
    view->events.clear();
    ASSERT_TRUE(Navigate("frames.html"));
    ASSERT_TRUE(WaitForMessage("done"));
    // The top frame's own post, and the same-origin frame calling the top frame's function.
    std::vector<std::string> messages = view->Texts("message");
    std::sort(messages.begin(), messages.end());
    EXPECT_EQ(messages, (std::vector<std::string>{R"({"from":"own frame parent"})", R"({"from":"own frame top"})",
                                                  R"({"from":"top","done":true})"}));
    // Frames asked for nothing outside the origin: those loads were refused in the helper.
    for (const std::string& asked : view->Texts("navigation"))
        EXPECT_TRUE(asked.rfind("cranzel://cranzel.example/", 0) == 0 || asked == "about:srcdoc") << asked;

    // The top frame cannot be sent away from the origin, by address or by script; a
    // web address opens on the desktop only for the user's press (input_test.cpp), so
    // neither the frame's load of one nor the owner's script sending the page there
    // opens anything.
    for (const char* away :
         {"data:text/html,<script>IPlugSendMsg({from: 1})</script>", "about:blank#x",
          "cranzel://other.example/index.html", "file:///etc/hostname", "https://cranzel.example/followed"}) {
        view->events.clear();
        ASSERT_TRUE(Evaluate(std::string("location.href = \"") + away + "\"; 0")) << away;
        EXPECT_EQ(Evaluate("location.href"), "\"cranzel://cranzel.example/frames.html\"") << away;
    }
    loop->RunFor(300ms);  // what an opener started would have written by now
    EXPECT_EQ(OpenedText(), "");
    Evaluate("IPlugSendMsg({from: 'still here'}); 0");
    ASSERT_TRUE(WaitForMessage("still here"));
    EXPECT_EQ(view->Texts("message"), std::vector<std::string>{R"({"from":"still here"})"});
    EXPECT_EQ(view->Count("loaded"), 0);
}

// Without the user's press nothing opens, whatever the address: neither the owner's
// scripts (which the engine counts as gestures) nor the page's own timers and loads.
// What a press opens is in input_test.cpp.
TEST_F(Navigation, NewWindowsOpenNothingWithoutTheUser) {
    ASSERT_TRUE(Navigate());

    for (const char* address :
         {"mailto:someone@cranzel.example", "file:///etc/passwd", "javascript:alert(1)",
          "cranzel://cranzel.example/second.html", "ftp://cranzel.example/x", "https://cranzel.example/docs?a=1&b=2"})
        Evaluate(std::string("window.open('") + address + "', '_blank'); 0");
    Evaluate(
        "for (let i = 0; i < 50; ++i) window.open('http://cranzel.example/' + i);"
        "setTimeout(() => window.open('https://cranzel.example/timer'), 0);"
        "addEventListener('message', () => window.open('https://cranzel.example/message'));"
        "postMessage('', '*'); 0");
    EXPECT_EQ(Evaluate("'after'"), "\"after\"");
    loop->RunFor(300ms);  // what an opener started would have written by now
    EXPECT_EQ(OpenedText(), "");
    // No browser window of its own came up, and the page stayed.
    EXPECT_EQ(parent->Children().size(), 1u);
    EXPECT_EQ(Evaluate("location.pathname"), "\"/index.html\"");
}

}  // namespace
}  // namespace cranzel::test
