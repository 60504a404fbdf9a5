// What the host's window shows of the page, and who has the keyboard. These tests
// read the screen and the X server's focus, so they run alone (RUN_SERIAL): another
// test's window on top would change what they see.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <string>

#include "browser_fixture.h"
#include "webview/web_view.h"
#include "platform/desktop_scale.h"
#include "platform/linux_display_dpi.h"

namespace cranzel::test {
namespace {

class Screen : public StandardPageTest {};

TEST_F(Screen, IsEmbeddedAtItsBoundsAndPaints) {
    view->SetBrowserBounds(0, 0, 400, 300, 1);
    auto placed = [&] {
        const auto children = parent->Children();
        return children.size() == 1 && children[0].viewable && children[0].width == 401 && children[0].height == 301;
    };
    ASSERT_TRUE(WaitFor(placed)) << "the browser window is not a viewable 401x301 child of the host window";
    // The page's background (#0ac81e) inside the bounds, the host's black outside.
    ASSERT_TRUE(WaitFor([&] { return parent->PixelAt(200, 150) == 0x0ac81e; }));
    EXPECT_EQ(parent->PixelAt(600, 400), 0x000000u);
}

TEST_F(Screen, DoesNotTakeTheKeyboardFocusFromTheHost) {
    parent->TakeFocus();
    Evaluate("document.getElementById('field').focus(); 0");
    ASSERT_TRUE(Navigate());
    EXPECT_EQ(parent->FocusedWindow(), parent->XWindow());
}

// The DPI as the desktop publishes it in the server's resource string. The property is
// the display's, so this test restores it and runs alone like the rest of this file.
class ServerResources {
public:
    ServerResources() : display_(XOpenDisplay(nullptr)) {
        if (!display_) return;
        atom_ = XInternAtom(display_, "RESOURCE_MANAGER", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display_, DefaultRootWindow(display_), atom_, 0, 1 << 20, False, XA_STRING, &type,
                               &format, &count, &after, &data) == Success &&
            data) {
            saved_ = std::string(reinterpret_cast<char*>(data), count);
            hadResources_ = true;
        }
        if (data) XFree(data);
    }
    ~ServerResources() {
        if (!display_) return;
        if (hadResources_)
            Set(saved_);
        else
            Clear();
        XCloseDisplay(display_);
    }
    bool Valid() const { return display_ != nullptr; }
    void Set(const std::string& resources) {
        XChangeProperty(display_, DefaultRootWindow(display_), atom_, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
        XSync(display_, False);
    }
    void Clear() {
        XDeleteProperty(display_, DefaultRootWindow(display_), atom_);
        XSync(display_, False);
    }

private:
    Display* display_;
    Atom atom_ = 0;
    std::string saved_;
    bool hadResources_ = false;
};

TEST(DisplayDpi, IsTheServersXftDpiElseTheReference) {
    ServerResources resources;
    if (!resources.Valid()) GTEST_SKIP() << "no X display";
    struct Case {
        const char* resources;  // nullptr: no resource string at all
        float dpi;
    };
    for (const Case& c : {Case{"Xft.dpi:\t144\n", 144.0f}, Case{"Xcursor.size: 24\nXft.dpi: 96.5\n", 96.5f},
                          Case{"Xft.dpi: lots\n", 96.0f}, Case{"Xft.dpi: 0\n", 96.0f},
                          Case{"Xcursor.size: 24\n", 96.0f}, Case{nullptr, 96.0f}}) {
        if (c.resources)
            resources.Set(c.resources);
        else
            resources.Clear();
        EXPECT_EQ(platform::DisplayDpi(), c.dpi) << (c.resources ? c.resources : "(none)");
    }
    // The desktop's scale is the server's DPI over 96, for every window ...
    resources.Set("Xft.dpi:\t144\n");
    EXPECT_EQ(platform::DesktopScale(nullptr), 1.5f);
    int window = 0;
    EXPECT_EQ(platform::DesktopScale(&window), 1.5f);
    // ... and the browser host never scales by it on its own: the editor hands it
    // the one scale it decided, so the host's window and the page agree.
    struct Owner final : IWebView {
        using IWebView::Browser;
    } owner;
    owner.SetBrowserBounds(0, 0, 1024, 627, 1.0f);
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 1025, 628}));
    owner.SetBrowserBounds(0, 0, 1024, 627, 1.5f);
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 1537, 942}));
}

}  // namespace
}  // namespace cranzel::test
