// The LV2 UI driven through its descriptor, by a host of the test's own: the plug-in
// runs in lilv, the UI gets a parent window on an X server of the test's own, the
// plug-in's handle (instance access), ui:touch and a write function that record what
// the UI hands the host, and its idle calls. Host changes go in through port_event;
// the pointer turns a knob on the page.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "linux_process_usage.h"
#include "page_geometry.h"
#include "webview/browser_linger.h"
#include "scratch_folder.h"
#include "standard_error_capture.h"
#include "toolkit_complaints.h"
#include "ui_test_host.h"
#include "x_observer.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

class UiDescriptor : public Lv2UiTest {
protected:
    void SetUp() override {
        Lv2UiTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        parent_ = MapHostWindow(0);
        hosted_ = NewPlugin();
        ASSERT_TRUE(hosted_);
        ui_ = UiOfUri(kX11UiUri);
        ASSERT_TRUE(ui_);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(ui_->extension_data(LV2_UI__idleInterface));
        ASSERT_TRUE(idle_ && idle_->idle);
    }

    void TearDown() override {
        if (handle_) ui_->cleanup(handle_);
        hosted_.reset();
        Lv2UiTest::TearDown();
    }

    LV2UI_Handle Instantiate(bool withInstance = true) {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle handle = InstantiateIn(parent_, *hosted_, withInstance, widget);
        if (handle) widget_ = reinterpret_cast<uintptr_t>(widget);
        return handle;
    }

    // A UI in `parent` for `hosted`'s instance (with access to it when `withInstance`),
    // whose host calls go to `hosted`'s record.
    LV2UI_Handle InstantiateIn(Window parent, HostedPlugin& hosted, bool withInstance, LV2UI_Widget& widget) {
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature instance{LV2_INSTANCE_ACCESS_URI, lilv_instance_get_handle(hosted.plugin->Instance())};
        const LV2_Feature touchFeature{LV2_UI__touch, &hosted.touch};
        const LV2_Feature resizeFeature{LV2_UI__resize, &hosted.resize};
        const LV2_Feature* withAll[] = {&parentFeature, &instance, &touchFeature, &resizeFeature, nullptr};
        const LV2_Feature* withoutInstance[] = {&parentFeature, &touchFeature, &resizeFeature, nullptr};
        return ui_->instantiate(ui_, kCranzelLv2Uri, Lv2BundlePath().c_str(), RecordWrite, &hosted.record, &widget,
                                withInstance ? withAll : withoutInstance);
    }

    // The host's loop for the fixture's UI: its idle and a block of audio.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout) {
        return Lv2UiTest::RunUntil([&] { idle_->idle(handle_); }, {hosted_.get()}, done, timeout);
    }

    Window Browser() {
        int depth = 0;
        return FindDeepest(xdisplay_, parent_, "CRANZEL", 0, depth);
    }

    Window parent_ = 0;
    std::unique_ptr<HostedPlugin> hosted_;
    const LV2UI_Descriptor* ui_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    uintptr_t widget_ = 0;
};

// A host that destroys the UI with cleanup and then calls nothing of the module's
// again (as a host closing the plug-in's window does; the UI was never hidden, and
// no idle follows) still sees the helper end after its wait for the next UI, and
// reaped as soon as it exits: no zombie stays until a UI is opened again.
TEST_F(UiDescriptor, CleanupLeavesNoHelperBehindWithoutAnotherIdle) {
    struct Case {
        const char* what;
        bool pageShown;
    };
    for (const Case& c : {Case{"right after instantiate", false}, Case{"with the page shown", true}}) {
        SCOPED_TRACE(c.what);
        handle_ = Instantiate();
        ASSERT_TRUE(handle_);
        std::vector<ListedProcess> helpers;
        ASSERT_TRUE(RunUntil([&] {
            helpers = ChildrenNamed(getpid(), "cranzel-webview");
            return !helpers.empty() && (!c.pageShown || Browser() != 0);
        }));
        ASSERT_EQ(helpers.size(), 1u);
        ui_->cleanup(std::exchange(handle_, nullptr));
        const auto deadline = std::chrono::steady_clock::now() + platform::kBrowserLinger + 10s;
        while (!ChildrenNamed(getpid(), "cranzel-webview").empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(10ms);
        const std::vector<ListedProcess> left = ChildrenNamed(getpid(), "cranzel-webview");
        EXPECT_TRUE(left.empty()) << "the helper is left in state " << left.front().state;
    }
}

TEST_F(UiDescriptor, RefusedWithoutInstanceAccess) {
    EXPECT_EQ(Instantiate(false), nullptr);
    EXPECT_TRUE(hosted_->record.calls.empty());
}

// On a display scaled to 200 % (Xft.dpi 192) the widget, and the size the host is
// asked for, are the editor's 1024 × 627 at that scale, as the browser inside scales.
TEST_F(UiDescriptor, WidgetFollowsTheDisplayScale) {
    const char resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(xdisplay_, DefaultRootWindow(xdisplay_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), static_cast<int>(sizeof resources - 1));
    XSync(xdisplay_, False);
    handle_ = Instantiate();
    ASSERT_TRUE(handle_);
    ASSERT_FALSE(hosted_->record.calls.empty());
    EXPECT_EQ(hosted_->record.calls.front(), "resize 2048x1254");
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    ASSERT_TRUE(XGetGeometry(xdisplay_, static_cast<Window>(widget_), &root, &x, &y, &width, &height, &border, &depth));
    EXPECT_EQ(width, 2048u);
    EXPECT_EQ(height, 1254u);
}

TEST_F(UiDescriptor, PortEventsAndPageGesturesTravelThroughTheHost) {
    handle_ = Instantiate();
    ASSERT_TRUE(handle_);
    ASSERT_NE(widget_, 0u);
    ASSERT_FALSE(hosted_->record.calls.empty());
    EXPECT_EQ(hosted_->record.calls.front(), "resize 1024x627") << "the host is asked to fit the editor";
    hosted_->record.calls.clear();

    XObserver x(display_.Name());
    ASSERT_TRUE(x.Valid() && x.HasXTest());
    Window browser = 0;
    ScreenImage image;
    const auto litIn = [](const ScreenImage& shot, int column) { return shot.Count(Lit, RingBand(column)); };
    ASSERT_TRUE(RunUntil([&] {
        browser = browser ? browser : Browser();
        if (!browser) return false;
        image = x.Capture(browser);
        return !image.Empty() && litIn(image, 3) > 500 && litIn(image, 4) > 500 && image.Count(Lit, kScope) > 200;
    })) << "the page did not paint its controls and the scope";

    // The host turns Volume to 0: port_event, and the page's knob goes dark.
    const PixelRect volumeRing = image.Bounds(Lit, RingBand(4));
    const int vx = volumeRing.x + volumeRing.width / 2, vy = volumeRing.y + volumeRing.width / 2;
    const float zero = 0.0f;
    ui_->port_event(handle_, kVolumePort, sizeof zero, 0, &zero);
    EXPECT_TRUE(RunUntil([&] { return LitWithin(x.Capture(browser), vx, vy, volumeRing.width / 2 + 2) < 50; }))
        << "the page did not follow the host's Volume";
    EXPECT_TRUE(hosted_->record.writes.empty()) << "a host change is not written back to the host";

    // A drag upwards on Mix: touch, values above 50 in the port's unit, release.
    const PixelRect mixRing = image.Bounds(Lit, RingBand(3));
    const int mx = RingBand(3).x + RingBand(3).width / 2;
    const int radius = mx - mixRing.x;
    const int my = mixRing.y + radius;
    x.Drag(browser, mx, my, mx, my - 60, 12);
    ASSERT_TRUE(RunUntil([&] {
        return !hosted_->record.calls.empty() && hosted_->record.calls.back() == "touch 7 off";
    })) << "no gesture reached the host";
    EXPECT_EQ(hosted_->record.calls.front(), "touch 7 on");
    ASSERT_FALSE(hosted_->record.writes.empty());
    for (const auto& [port, value] : hosted_->record.writes) {
        EXPECT_EQ(port, kMixPort);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 100.0f);
    }
    EXPECT_GT(hosted_->record.writes.back().second, 55.0f) << "dragging up turns Mix up";
}

// Either side may end a UI first. A host closing a session destroys its windows, the
// UI's parent among them, and calls cleanup only after; a host closing one plug-in's
// window calls cleanup, which closes the editor and destroys the UI's own window at
// once, while the helper is still in it. In every order, with one UI or three sharing
// the helper, the helper writes nothing into the host's standard error.
TEST_F(UiDescriptor, WhicheverSideEndsFirstTheHelperSaysNothing) {
    // The helper that serves these UIs must start after the capture.
    ASSERT_TRUE(WaitForNoHelper()) << "a helper of an earlier test is still there";
    ScratchFolder scratch("cranzel-lv2-ui-test");
    ASSERT_TRUE(scratch.Valid());
    StandardErrorCapture capture(scratch.Path() / "stderr.txt");
    ASSERT_TRUE(capture.Valid());

    enum class First { kCleanup, kParent, kParentThenIdle };
    struct Ending {
        const char* what;
        First first;
    };
    struct OpenUi {
        Window parent = 0;
        std::unique_ptr<HostedPlugin> hosted;
        LV2UI_Handle handle = nullptr;
    };
    for (const int count : {1, 3}) {
        for (const Ending& ending :
             {Ending{"cleanup, then the parent destroyed at once", First::kCleanup},
              Ending{"the parent destroyed, then cleanup at once", First::kParent},
              Ending{"the parent destroyed, idle a while, then cleanup", First::kParentThenIdle}}) {
            SCOPED_TRACE(std::to_string(count) + " UIs, " + ending.what);
            std::vector<OpenUi> uis(static_cast<std::size_t>(count));
            std::vector<HostedPlugin*> plugins;
            for (std::size_t i = 0; i < uis.size(); ++i) {
                uis[i].parent = MapHostWindow(static_cast<int>(i) * 1040);
                uis[i].hosted = NewPlugin();
                ASSERT_TRUE(uis[i].hosted);
                LV2UI_Widget widget = nullptr;
                uis[i].handle = InstantiateIn(uis[i].parent, *uis[i].hosted, true, widget);
                ASSERT_TRUE(uis[i].handle);
                plugins.push_back(uis[i].hosted.get());
            }
            const auto serve = [&] {
                for (const OpenUi& ui : uis)
                    if (ui.handle) idle_->idle(ui.handle);
            };
            ASSERT_TRUE(Lv2UiTest::RunUntil(serve, plugins, [&] {
                for (const OpenUi& ui : uis) {
                    int depth = 0;
                    if (!FindDeepest(xdisplay_, ui.parent, "CRANZEL", 0, depth)) return false;
                }
                return true;
            })) << "the pages did not load";
            // Drawing: a tone runs, and the scope follows it.
            Lv2UiTest::RunUntil(
                serve, plugins, [] { return false; }, 300ms);

            const auto destroyParents = [&] {
                for (const OpenUi& ui : uis) XDestroyWindow(xdisplay_, ui.parent);
                XSync(xdisplay_, False);
            };
            const auto cleanUp = [&] {
                for (OpenUi& ui : uis) ui_->cleanup(std::exchange(ui.handle, nullptr));
            };
            if (ending.first == First::kCleanup) {
                cleanUp();
                destroyParents();
            } else {
                destroyParents();
                if (ending.first == First::kParentThenIdle)
                    Lv2UiTest::RunUntil(
                        serve, plugins, [] { return false; }, 500ms);
                cleanUp();
            }
        }
    }
    ASSERT_TRUE(WaitForNoHelper());
    EXPECT_EQ(ToolkitComplaints(capture.Text()), std::vector<std::string>{});
}

// A second instance with its UI in a window of its own, beside the first: two UIs of
// the module in one host process.
class TwoUis : public UiDescriptor {
protected:
    void SetUp() override {
        UiDescriptor::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        parent2_ = MapHostWindow(1040);
        second_ = NewPlugin();
        ASSERT_TRUE(second_);
    }
    void TearDown() override {
        if (handle2_) ui_->cleanup(std::exchange(handle2_, nullptr));
        second_.reset();
        UiDescriptor::TearDown();
    }
    LV2UI_Handle InstantiateSecond() {
        LV2UI_Widget widget = nullptr;
        return InstantiateIn(parent2_, *second_, true, widget);
    }
    // The host's loop for both: each open UI's idle and a block of each instance.
    bool RunBoth(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout) {
        const auto serve = [&] {
            for (LV2UI_Handle handle : {handle_, handle2_})
                if (handle) idle_->idle(handle);
        };
        return Lv2UiTest::RunUntil(serve, {hosted_.get(), second_.get()}, done, timeout);
    }
    Window SecondBrowser() {
        int depth = 0;
        return FindDeepest(xdisplay_, parent2_, "CRANZEL", 0, depth);
    }

    Window parent2_ = 0;
    std::unique_ptr<HostedPlugin> second_;
    LV2UI_Handle handle2_ = nullptr;
};

TEST_F(TwoUis, ShareOneHelperAndEachFollowsItsOwnInstanceOnly) {
    handle_ = Instantiate();
    handle2_ = InstantiateSecond();
    ASSERT_TRUE(handle_ && handle2_);
    XObserver x(display_.Name());
    ASSERT_TRUE(x.Valid() && x.HasXTest());
    Window first = 0, second = 0;
    ScreenImage image;
    const auto painted = [](const ScreenImage& shot) { return !shot.Empty() && shot.Count(Lit, RingBand(4)) > 500; };
    ASSERT_TRUE(RunBoth([&] {
        first = first ? first : Browser();
        second = second ? second : SecondBrowser();
        if (!first || !second) return false;
        image = x.Capture(first);
        return painted(image) && painted(x.Capture(second));
    })) << "both pages paint";
    EXPECT_EQ(ChildrenNamed(getpid(), "cranzel-webview").size(), 1u) << "one helper for both UIs";

    // The host turns the first instance's Volume to 0: only the first page follows.
    const PixelRect volumeRing = image.Bounds(Lit, RingBand(4));
    const int vx = volumeRing.x + volumeRing.width / 2, vy = volumeRing.y + volumeRing.width / 2;
    const int within = volumeRing.width / 2 + 2;
    const float zero = 0.0f;
    ui_->port_event(handle_, kVolumePort, sizeof zero, 0, &zero);
    EXPECT_TRUE(RunBoth([&] { return LitWithin(x.Capture(first), vx, vy, within) < 50; }));
    EXPECT_GT(LitWithin(x.Capture(second), vx, vy, within), 200) << "the second page kept its own Volume";

    // A drag on the second page's Mix reaches the second instance alone.
    const PixelRect mixRing = image.Bounds(Lit, RingBand(3));
    const int mx = RingBand(3).x + RingBand(3).width / 2;
    const int my = mixRing.y + (mx - mixRing.x);
    x.Drag(second, mx, my, mx, my - 60, 12);
    ASSERT_TRUE(
        RunBoth([&] { return !second_->record.calls.empty() && second_->record.calls.back() == "touch 7 off"; }));
    EXPECT_TRUE(hosted_->record.writes.empty());
    EXPECT_TRUE(std::none_of(hosted_->record.calls.begin(), hosted_->record.calls.end(),
                             [](const std::string& call) { return call.rfind("touch", 0) == 0; }));

    // The first UI goes; the second goes on, then the helper ends after its wait.
    ui_->cleanup(std::exchange(handle_, nullptr));
    ui_->port_event(handle2_, kVolumePort, sizeof zero, 0, &zero);
    EXPECT_TRUE(RunBoth([&] { return LitWithin(x.Capture(second), vx, vy, within) < 50; }));
    ui_->cleanup(std::exchange(handle2_, nullptr));
    const auto deadline = std::chrono::steady_clock::now() + platform::kBrowserLinger + 10s;
    while (!ChildrenNamed(getpid(), "cranzel-webview").empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(ChildrenNamed(getpid(), "cranzel-webview").empty());
}

}  // namespace
}  // namespace cranzel::test
