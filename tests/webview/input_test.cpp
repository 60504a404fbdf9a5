// Real input from the X server (XTest): the page takes the keyboard only when it is
// clicked, then gets the keys; its context menu follows the developer-tools setting;
// a click lets it open one web address on the desktop.
// Pointer and focus are the whole display's, so these tests run alone (RUN_SERIAL).

#include <gtest/gtest.h>

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class Input : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(parent->XDisplay(), &event, &error, &major, &minor))
            GTEST_SKIP() << "no XTest on this display";
        WriteStandardPage();
    }

    void Open() {
        ASSERT_TRUE(OpenAndWaitReady());
        view->SetBrowserBounds(0, 0, 400, 300, 1);
        ASSERT_TRUE(Navigate());
        ASSERT_TRUE(WaitForMessage("\"boot\""));
        ASSERT_TRUE(WaitFor([&] { return parent->PixelAt(200, 150) == 0x0ac81e; })) << "the page is not painted";
    }

    // Presses and releases `button` at (x, y) of the parent window.
    void Click(int x, int y, unsigned button) {
        Display* display = parent->XDisplay();
        Window child = 0;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(display, parent->XWindow(), DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, CurrentTime);
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
        XSync(display, False);
    }

    void Key(KeySym symbol) {
        Display* display = parent->XDisplay();
        const KeyCode code = XKeysymToKeycode(display, symbol);
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XSync(display, False);
    }

    int ViewableTopLevels() const {
        Display* display = parent->XDisplay();
        Window root = 0, parentOfRoot = 0;
        Window* children = nullptr;
        unsigned count = 0;
        XQueryTree(display, DefaultRootWindow(display), &root, &parentOfRoot, &children, &count);
        int viewable = 0;
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes{};
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
                ++viewable;
        }
        if (children) XFree(children);
        return viewable;
    }
};

TEST_F(Input, AClickGivesThePageTheKeyboardAndItsKeysAreForwarded) {
    Open();
    parent->TakeFocus();
    const Window browser = parent->Children().at(0).window;
    Key(XK_b);  // the host has the keyboard: nothing reaches the page
    EXPECT_EQ(parent->FocusedWindow(), parent->XWindow());

    Click(200, 150, 1);
    ASSERT_TRUE(WaitFor([&] { return parent->FocusedWindow() == browser; }));
    Key(XK_a);
    auto keys = [&] {
        std::vector<std::string> found;
        for (const std::string& text : view->Texts("message"))
            if (text.find("SKPFUI") != std::string::npos) found.push_back(text);
        return found;
    };
    ASSERT_TRUE(WaitFor([&] { return keys().size() == 2; })) << "only the key pressed after the click arrives";
    const json down = json::parse(keys()[0], nullptr, false);
    const json up = json::parse(keys()[1], nullptr, false);
    EXPECT_EQ(down.value("msg", ""), "SKPFUI");
    EXPECT_EQ(down.value("utf8", ""), "a");
    EXPECT_EQ(down.value("keyCode", 0), 65);
    EXPECT_FALSE(down.value("isUp", true));
    EXPECT_TRUE(up.value("isUp", false));
}

// Each click lets the page hand one web address to the desktop's browser, however
// many windows and addresses it asks for; other schemes never go.
TEST_F(Input, EachClickOpensAtMostOneWebAddressOnTheDesktop) {
    StubTheDesktopOpener();
    Open();
    // The page opens what the test puts in `toOpen` when it is clicked ("go:" sends
    // the page itself there); `clicks` tells the test that the click has come.
    Evaluate(
        "window.toOpen = []; window.clicks = 0;"
        "document.addEventListener('click', () => { ++clicks;"
        " for (const a of toOpen) if (a.startsWith('go:')) location.href = a.slice(3); else window.open(a); }); 0");
    auto clickOpening = [&](const std::string& addresses) {
        const std::string before = *Evaluate("clicks");
        Evaluate("toOpen = [" + addresses + "]; 0");
        Click(200, 150, 1);
        return WaitFor([&] { return Evaluate("clicks") != before; });
    };
    for (const char* refused : {"'mailto:someone@cranzel.example'", "'file:///etc/passwd'", "'javascript:alert(1)'",
                                "'cranzel://cranzel.example/second.html'", "'go:ftp://cranzel.example/x'"})
        ASSERT_TRUE(clickOpening(refused)) << refused;
    ASSERT_TRUE(
        clickOpening("...Array(50).fill('https://cranzel.example/docs?a=1&b=2'), 'go:https://cranzel.example/b'"));
    auto opened = [&] {
        const std::string text = OpenedText();
        return std::count(text.begin(), text.end(), '\n');
    };
    ASSERT_TRUE(WaitFor([&] { return opened() == 1; }));
    ASSERT_TRUE(clickOpening("'go:http://cranzel.example/followed'"));
    ASSERT_TRUE(WaitFor([&] { return opened() == 2; }));
    loop->RunFor(300ms);  // what a further opener would have written by now
    EXPECT_EQ(OpenedText(), "https://cranzel.example/docs?a=1&b=2\nhttp://cranzel.example/followed\n");
    // No browser window of its own came up, and the page stayed.
    EXPECT_EQ(parent->Children().size(), 1u);
    EXPECT_EQ(Evaluate("location.pathname"), "\"/index.html\"");
}

TEST_F(Input, TheContextMenuOpensOnlyWithDeveloperTools) {
    view->EnableDevTools(true);
    Open();
    const int before = ViewableTopLevels();
    Click(200, 150, 3);
    ASSERT_TRUE(WaitFor([&] { return ViewableTopLevels() > before; })) << "no context menu with developer tools";
    view->CloseBrowser();
    ASSERT_TRUE(WaitForHelpersReaped());

    view->EnableDevTools(false);
    Open();
    const int withoutMenu = ViewableTopLevels();
    Click(200, 150, 3);
    // The page still sees the click; give a menu the time the first one took to show.
    EXPECT_EQ(Evaluate("'after'"), "\"after\"");
    loop->RunFor(500ms);
    EXPECT_EQ(ViewableTopLevels(), withoutMenu);
}

}  // namespace
}  // namespace cranzel::test
