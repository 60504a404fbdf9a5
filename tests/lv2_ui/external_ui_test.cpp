// The LV2 external UI, driven as a host that cannot embed drives it: the test's host
// speaks the external-UI extension (its widget's run, show and hide, and the host
// feature with ui_closed and the instance's name, under its current URI or the older
// one), gives the UI the plug-in's handle and ui:touch, and watches the UI's own
// top-level window from outside. There is no window manager on the test's X server:
// the test asks a window to close as a window manager does when the user presses the
// close button of its title bar (WM_DELETE_WINDOW).

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "page_geometry.h"
#include "scratch_folder.h"
#include "standard_error_capture.h"
#include "toolkit_complaints.h"
#include "ui_test_host.h"
#include "x_observer.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* kExternalUiUri = "urn:orlinvex:cranzel:ui:window";
constexpr const char* kHostFeatureUri = "http://kxstudio.sf.net/ns/lv2ext/external-ui#Host";
constexpr const char* kOlderHostFeatureUri = "http://lv2plug.in/ns/extensions/ui#external";

// The extension's two structures, as a host declares them.
struct ExternalWidget {
    void (*run)(ExternalWidget* widget);
    void (*show)(ExternalWidget* widget);
    void (*hide)(ExternalWidget* widget);
};
struct ExternalHost {
    void (*ui_closed)(LV2UI_Controller controller);
    const char* plugin_human_id;
};

void RecordClosed(LV2UI_Controller controller) { static_cast<HostRecord*>(controller)->calls.push_back("closed"); }

// One instance with its external UI, as the host holds them.
struct ExternalUi {
    std::unique_ptr<HostedPlugin> hosted;
    ExternalHost host{RecordClosed, nullptr};
    std::string humanId;
    LV2UI_Handle handle = nullptr;
    ExternalWidget* widget = nullptr;
};

class ExternalUiTest : public Lv2UiTest {
protected:
    void SetUp() override {
        Lv2UiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ui_ = UiOfUri(kExternalUiUri);
        ASSERT_TRUE(ui_) << "the module has no external UI";
        x_ = std::make_unique<XObserver>(display_.Name());
        ASSERT_TRUE(x_->Valid());
    }
    void TearDown() override {
        for (ExternalUi* ui : open_)
            if (ui->handle) ui_->cleanup(std::exchange(ui->handle, nullptr));
        open_.clear();
        uis_.clear();
        x_.reset();
        Lv2UiTest::TearDown();
    }

    // A new instance with its external UI, the host feature under `featureUri`
    // (none when null) naming the instance `humanId`; the fixture holds both until
    // the test ends. Null when the UI was not made.
    ExternalUi* Instantiate(const char* featureUri = kHostFeatureUri, const std::string& humanId = "Track 1") {
        ExternalUi& ui = *uis_.emplace_back(std::make_unique<ExternalUi>());
        ui.hosted = NewPlugin();
        if (!ui.hosted) return nullptr;
        ui.humanId = humanId;
        ui.host.plugin_human_id = ui.humanId.c_str();
        const LV2_Feature instance{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(ui.hosted->plugin->Instance())};
        const LV2_Feature touch{LV2_UI__touch, &ui.hosted->touch};
        const LV2_Feature external{featureUri ? featureUri : "", &ui.host};
        const LV2_Feature* withHost[] = {&instance, &touch, &external, nullptr};
        const LV2_Feature* withoutHost[] = {&instance, &touch, nullptr};
        LV2UI_Widget widget = nullptr;
        ui.handle = ui_->instantiate(ui_, kCranzelLv2Uri, Lv2BundlePath().c_str(), RecordWrite, &ui.hosted->record,
                                     &widget, featureUri ? withHost : withoutHost);
        ui.widget = static_cast<ExternalWidget*>(widget);
        if (ui.handle) open_.push_back(&ui);
        return ui.handle && ui.widget ? &ui : nullptr;
    }

    void CleanUp(ExternalUi& ui) {
        ui_->cleanup(std::exchange(ui.handle, nullptr));
        open_.erase(std::remove(open_.begin(), open_.end(), &ui), open_.end());
    }

    // The host's loop: every open UI's run and a block of its instance.
    bool Run(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout) {
        std::vector<HostedPlugin*> plugins;
        for (ExternalUi* ui : open_) plugins.push_back(ui->hosted.get());
        const auto serve = [&] {
            for (ExternalUi* ui : open_)
                if (ui->handle) ui->widget->run(ui->widget);
        };
        return RunUntil(serve, plugins, done, timeout);
    }

    // The top-level window named `title`, or 0.
    Window TopLevel(const std::string& title) {
        for (Window window : x_->Children(DefaultRootWindow(xdisplay_)))
            if (x_->Name(window) == title) return window;
        return 0;
    }
    bool Viewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(xdisplay_, window, &attributes) && attributes.map_state == IsViewable;
    }
    // The browser's window inside `window`, named after the page's title, or 0.
    Window Browser(Window window) {
        for (Window child : x_->Children(window))
            if (x_->Name(child) == "CRANZEL") return child;
        return 0;
    }
    // Whether the page in `window` shows its controls and the scope drawing the tone.
    bool Painted(Window window) {
        const Window browser = Browser(window);
        if (!browser) return false;
        const ScreenImage image = x_->Capture(browser);
        return !image.Empty() && image.Count(Lit, RingBand(4)) > 500 && image.Count(Lit, kScope) > 200;
    }
    // What a window manager sends when the user closes `window` from its title bar.
    void AskToClose(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(xdisplay_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(xdisplay_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(xdisplay_, window, False, NoEventMask, &event);
        XSync(xdisplay_, False);
    }
    static bool Called(const HostRecord& record, const std::string& call) {
        return std::find(record.calls.begin(), record.calls.end(), call) != record.calls.end();
    }

    const LV2UI_Descriptor* ui_ = nullptr;
    std::unique_ptr<XObserver> x_;
    std::vector<std::unique_ptr<ExternalUi>> uis_;
    std::vector<ExternalUi*> open_;  // those not cleaned up yet
};

// Instantiated, the UI has its window, titled with the plug-in's and the instance's
// names, of the editor's size, and hidden; show maps it with the page painted, hide
// takes it away, show brings it back; cleanup ends it all, and the helper after its
// wait, without a word into the host's standard error.
TEST_F(ExternalUiTest, ShowsHidesShowsAgainAndEndsCleanly) {
    ASSERT_TRUE(WaitForNoHelper()) << "a helper of an earlier test is still there";
    ScratchFolder scratch("cranzel-external-ui-test");
    ASSERT_TRUE(scratch.Valid());
    StandardErrorCapture capture(scratch.Path() / "stderr.txt");

    ExternalUi* made = Instantiate();
    ASSERT_TRUE(made);
    ExternalUi& ui = *made;
    Window window = 0;
    ASSERT_TRUE(Run([&] { return (window = TopLevel("CRANZEL - Track 1")) != 0; }));
    EXPECT_EQ(x_->Geometry(window).width, 1024);
    EXPECT_EQ(x_->Geometry(window).height, 627);
    // The page loads in the hidden window, ready to be shown.
    ASSERT_TRUE(Run([&] { return Browser(window) != 0; })) << "the editor did not open in the window";
    EXPECT_FALSE(Viewable(window));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "shown" : "shown again");
        ui.widget->show(ui.widget);
        EXPECT_TRUE(Run([&] { return Viewable(window) && Painted(window); })) << "the page did not paint";
        ui.widget->hide(ui.widget);
        EXPECT_TRUE(Run([&] { return !Viewable(window); }));
        EXPECT_EQ(TopLevel("CRANZEL - Track 1"), window) << "hidden, not gone";
    }
    EXPECT_EQ(Helpers(), 1u);
    EXPECT_FALSE(Called(ui.hosted->record, "closed")) << "only the user closes it";

    ui.widget->show(ui.widget);
    ASSERT_TRUE(Run([&] { return Painted(window); }));
    CleanUp(ui);
    EXPECT_EQ(TopLevel("CRANZEL - Track 1"), 0u) << "cleanup destroys the window";
    EXPECT_TRUE(WaitForNoHelper());
    EXPECT_EQ(ToolkitComplaints(capture.Text()), std::vector<std::string>{});
}

// The host's port events reach the page, the page's gestures and values reach the host.
TEST_F(ExternalUiTest, ValuesTravelBothWays) {
    ExternalUi* made = Instantiate();
    ASSERT_TRUE(made);
    ExternalUi& ui = *made;
    ui.widget->show(ui.widget);
    Window window = 0, browser = 0;
    ScreenImage image;
    ASSERT_TRUE(Run([&] {
        window = window ? window : TopLevel("CRANZEL - Track 1");
        browser = window ? Browser(window) : 0;
        if (!browser || !Painted(window)) return false;
        image = x_->Capture(browser);
        return true;
    })) << "the page did not paint";
    ASSERT_TRUE(x_->HasXTest());

    const PixelRect volumeRing = image.Bounds(Lit, RingBand(4));
    const int vx = volumeRing.x + volumeRing.width / 2, vy = volumeRing.y + volumeRing.width / 2;
    const float zero = 0.0f;
    ui_->port_event(ui.handle, kVolumePort, sizeof zero, 0, &zero);
    EXPECT_TRUE(Run([&] { return LitWithin(x_->Capture(browser), vx, vy, volumeRing.width / 2 + 2) < 50; }))
        << "the page did not follow the host's Volume";
    EXPECT_TRUE(ui.hosted->record.writes.empty()) << "a host change is not written back to the host";

    const PixelRect mixRing = image.Bounds(Lit, RingBand(3));
    const int mx = RingBand(3).x + RingBand(3).width / 2;
    const int my = mixRing.y + (mx - mixRing.x);
    x_->Drag(browser, mx, my, mx, my - 60, 12);
    const HostRecord& record = ui.hosted->record;
    ASSERT_TRUE(Run([&] { return !record.calls.empty() && record.calls.back() == "touch 7 off"; }))
        << "no gesture reached the host";
    EXPECT_EQ(record.calls.front(), "touch 7 on");
    ASSERT_FALSE(record.writes.empty());
    for (const auto& [port, value] : record.writes) EXPECT_EQ(port, kMixPort);
    EXPECT_GT(record.writes.back().second, 55.0f) << "dragging up turns Mix up";
}

// The user closes one window from its title bar: that UI tells its host (through
// the feature under either of its URIs) and its editor ends, while the other
// instance's editor goes on. The host then ends the closed UI with cleanup; a host
// that shows a closed UI again gets its editor back instead.
TEST_F(ExternalUiTest, ClosingAWindowTellsItsHostAndEndsThatEditorOnly) {
    ExternalUi* madeFirst = Instantiate(kHostFeatureUri, "Track 1");
    ExternalUi* madeSecond = Instantiate(kOlderHostFeatureUri, "Track 2");
    ASSERT_TRUE(madeFirst && madeSecond);
    ExternalUi& first = *madeFirst;
    ExternalUi& second = *madeSecond;
    first.widget->show(first.widget);
    second.widget->show(second.widget);
    Window one = 0, two = 0;
    ASSERT_TRUE(Run([&] {
        one = one ? one : TopLevel("CRANZEL - Track 1");
        if (!two && (two = TopLevel("CRANZEL - Track 2"))) {
            // Side by side, as a window manager would place them, so both can be seen.
            XMoveWindow(xdisplay_, two, 1040, 0);
            XSync(xdisplay_, False);
        }
        return one && two && Painted(one) && Painted(two);
    })) << "both pages paint";
    EXPECT_EQ(Helpers(), 1u) << "one helper for both windows";

    struct Case {
        ExternalUi& ui;
        ExternalUi& other;
        Window window;
        Window otherWindow;
    };
    for (const Case& c : {Case{first, second, one, two}, Case{second, first, two, one}}) {
        SCOPED_TRACE(c.ui.humanId);
        const auto closedCalls = [](const HostRecord& record) {
            return std::count(record.calls.begin(), record.calls.end(), "closed");
        };
        const auto otherClosed = closedCalls(c.other.hosted->record);
        AskToClose(c.window);
        ASSERT_TRUE(Run([&] { return Called(c.ui.hosted->record, "closed"); })) << "the host was not told";
        EXPECT_TRUE(Run([&] { return !Viewable(c.window) && Browser(c.window) == 0; }))
            << "the window stayed, or the editor in it";
        EXPECT_EQ(closedCalls(c.ui.hosted->record), 1);
        EXPECT_EQ(closedCalls(c.other.hosted->record), otherClosed) << "the other UI was not closed";
        if (!c.other.handle) continue;
        // The other editor still follows its own instance.
        const float zero = 0.0f;
        ui_->port_event(c.other.handle, kVolumePort, sizeof zero, 0, &zero);
        EXPECT_TRUE(Run([&] {
            const Window browser = Browser(c.otherWindow);
            return browser && x_->Capture(browser).Count(Lit, RingBand(4)) < 50;
        })) << "the other editor stopped following its instance";
        // A host that shows the closed UI again gets the editor back.
        c.ui.widget->show(c.ui.widget);
        EXPECT_TRUE(Run([&] { return Viewable(c.window) && Painted(c.window); }));
        CleanUp(c.ui);
    }
    EXPECT_EQ(Helpers(), 1u);
}

// Without the plug-in's handle there is no editor to show: no UI, and no window.
TEST_F(ExternalUiTest, RefusedWithoutInstanceAccess) {
    ExternalHost host{RecordClosed, "Track 1"};
    HostRecord record;
    const LV2_Feature external{kHostFeatureUri, &host};
    const LV2_Feature* features[] = {&external, nullptr};
    LV2UI_Widget widget = nullptr;
    EXPECT_EQ(ui_->instantiate(ui_, kCranzelLv2Uri, Lv2BundlePath().c_str(), RecordWrite, &record, &widget, features),
              nullptr);
    EXPECT_EQ(TopLevel("CRANZEL - Track 1"), 0u);
    EXPECT_TRUE(record.calls.empty());
}

// On a display scaled to 200 % (Xft.dpi 192) the window is the editor's 1024 × 627 at
// that scale and the browser fills it; without the host feature the window bears the
// plug-in's name alone.
TEST_F(ExternalUiTest, TheWindowFollowsTheDesktopScale) {
    const char resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(xdisplay_, DefaultRootWindow(xdisplay_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), static_cast<int>(sizeof resources - 1));
    XSync(xdisplay_, False);
    ExternalUi* made = Instantiate(nullptr);
    ASSERT_TRUE(made);
    ExternalUi& ui = *made;
    ui.widget->show(ui.widget);
    Window window = 0, browser = 0;
    ASSERT_TRUE(Run([&] {
        window = window ? window : TopLevel("CRANZEL");
        browser = window ? Browser(window) : 0;
        return browser && x_->Geometry(browser).width >= 2048;
    })) << "no browser filling a scaled window";
    EXPECT_EQ(x_->Geometry(window).width, 2048);
    EXPECT_EQ(x_->Geometry(window).height, 1254);
    EXPECT_GE(x_->Geometry(browser).height, 1254);
    AskToClose(window);
    EXPECT_TRUE(Run([&] { return !Viewable(window); }))
        << "closed without the host feature: the window goes all the same";
}

}  // namespace
}  // namespace cranzel::test
