// The LV2 UI driven through its descriptor, by a host of the test's own: the plug-in
// runs in lilv, the UI gets a parent window on an X server of the test's own, the
// plug-in's handle (instance access), ui:touch and a write function that record what
// the UI hands the host, and its idle calls. Host changes go in through port_event;
// the pointer turns a knob on the page.

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "lilv_host.h"
#include "linux_process_usage.h"
#include "webview/browser_linger.h"
#include "page_geometry.h"
#include "private_display.h"
#include "x_observer.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

constexpr uint32_t kMixPort = 4 + 3;
constexpr uint32_t kVolumePort = 4 + 4;

// What the UI told the host, in order.
struct HostRecord {
    std::vector<std::string> calls;
    std::vector<std::pair<uint32_t, float>> writes;
};

void Write(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    auto& record = *static_cast<HostRecord*>(controller);
    if (protocol != 0 || size != sizeof(float)) {
        record.calls.push_back("bad write");
        return;
    }
    const float value = *static_cast<const float*>(buffer);
    record.writes.emplace_back(port, value);
    record.calls.push_back("write " + std::to_string(port));
}

void Touch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostRecord*>(handle)->calls.push_back("touch " + std::to_string(port) + (grabbed ? " on" : " off"));
}

int Resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<HostRecord*>(handle)->calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}

class UiDescriptor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display_.Valid()) << "no Xvfb";
        // The UI and the helper it starts find the server as every X program does.
        setenv("DISPLAY", display_.Name().c_str(), 1);
        xdisplay_ = XOpenDisplay(display_.Name().c_str());
        ASSERT_TRUE(xdisplay_);
        parent_ = MapHostWindow(0);

        plugin_ = Lv2Instance::Create(lilv_, 48000, kBlock);
        ASSERT_TRUE(plugin_);
        plugin_->Activate();
        // A tone for the scope to draw.
        for (int i = 0; i < 48000; ++i)
            signal_.push_back(static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * i / 48000.0)));

        module_ = dlopen((Lv2BundlePath() / "Cranzel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(module_) << dlerror();
        auto* descriptorOf =
            reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(module_, "lv2ui_descriptor"));
        ASSERT_TRUE(descriptorOf);
        ui_ = descriptorOf(0);
        ASSERT_TRUE(ui_);
        ASSERT_EQ(descriptorOf(1), nullptr);
        idle_ = static_cast<const LV2UI_Idle_Interface*>(ui_->extension_data(LV2_UI__idleInterface));
        ASSERT_TRUE(idle_ && idle_->idle);
    }

    void TearDown() override {
        if (handle_) ui_->cleanup(handle_);
        plugin_.reset();
        if (module_) dlclose(module_);
        if (xdisplay_) XCloseDisplay(xdisplay_);
    }

    LV2UI_Handle Instantiate(bool withInstance = true) {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle handle =
            InstantiateIn(parent_, withInstance ? plugin_.get() : nullptr, record_, touch_, resize_, widget);
        if (handle) widget_ = reinterpret_cast<uintptr_t>(widget);
        return handle;
    }

    // A UI in `parent`, with access to `plugin` when there is one, whose host calls go
    // to `record`; `touch` and `resize` hold the features' data for as long as it lives.
    LV2UI_Handle InstantiateIn(Window parent, Lv2Instance* plugin, HostRecord& record, LV2UI_Touch& touch,
                               LV2UI_Resize& resize, LV2UI_Widget& widget) {
        touch = {&record, Touch};
        resize = {&record, Resize};
        const LV2_Feature parentFeature{LV2_UI__parent, reinterpret_cast<void*>(parent)};
        const LV2_Feature instance{LV2_INSTANCE_ACCESS_URI,
                                   plugin ? lilv_instance_get_handle(plugin->Instance()) : nullptr};
        const LV2_Feature touchFeature{LV2_UI__touch, &touch};
        const LV2_Feature resizeFeature{LV2_UI__resize, &resize};
        const LV2_Feature* withAll[] = {&parentFeature, &instance, &touchFeature, &resizeFeature, nullptr};
        const LV2_Feature* withoutInstance[] = {&parentFeature, &touchFeature, &resizeFeature, nullptr};
        return ui_->instantiate(ui_, kCranzelLv2Uri, Lv2BundlePath().c_str(), Write, &record, &widget,
                                plugin ? withAll : withoutInstance);
    }

    // The host's loop: the UI's idle, a block of audio (the UI's writes reach the
    // ports first, as a host applies them), until `done` or `timeout`.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        std::size_t applied = 0;
        while (std::chrono::steady_clock::now() < end) {
            idle_->idle(handle_);
            for (; applied < record_.writes.size(); ++applied)
                plugin_->Control(Symbol(record_.writes[applied].first)) = record_.writes[applied].second;
            for (int c = 0; c < 2; ++c) std::copy_n(signal_.begin() + position_, kBlock, plugin_->In(c).begin());
            position_ = (position_ + kBlock) % (48000 - kBlock);
            plugin_->Run(kBlock);
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    static std::string Symbol(uint32_t port) {
        const char* symbols[] = {"resolution", "downsample", "gate_rate", "mix", "volume"};
        return port >= 4 && port < 9 ? symbols[port - 4] : "enabled";
    }

    Window Browser() {
        int depth = 0;
        return FindDeepest(xdisplay_, parent_, "CRANZEL", 0, depth);
    }

    // A host's window for a UI, mapped, `x` pixels from the screen's left edge.
    Window MapHostWindow(int x) {
        const Window window = XCreateSimpleWindow(xdisplay_, DefaultRootWindow(xdisplay_), x, 0, 1024, 627, 0, 0, 0);
        XMapWindow(xdisplay_, window);
        XSync(xdisplay_, False);
        return window;
    }

    static constexpr int kBlock = 256;
    // Room for two editors side by side.
    PrivateDisplay display_{2080, 800};
    Display* xdisplay_ = nullptr;
    Window parent_ = 0;
    LilvHost lilv_;
    std::unique_ptr<Lv2Instance> plugin_;
    std::vector<float> signal_;
    int position_ = 0;
    void* module_ = nullptr;
    const LV2UI_Descriptor* ui_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
    LV2UI_Handle handle_ = nullptr;
    uintptr_t widget_ = 0;
    HostRecord record_;
    LV2UI_Touch touch_{};
    LV2UI_Resize resize_{};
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
    EXPECT_TRUE(record_.calls.empty());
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
    ASSERT_FALSE(record_.calls.empty());
    EXPECT_EQ(record_.calls.front(), "resize 2048x1254");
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
    ASSERT_FALSE(record_.calls.empty());
    EXPECT_EQ(record_.calls.front(), "resize 1024x627") << "the host is asked to fit the editor";
    record_.calls.clear();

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
    EXPECT_TRUE(record_.writes.empty()) << "a host change is not written back to the host";

    // A drag upwards on Mix: touch, values above 50 in the port's unit, release.
    const PixelRect mixRing = image.Bounds(Lit, RingBand(3));
    const int mx = RingBand(3).x + RingBand(3).width / 2;
    const int radius = mx - mixRing.x;
    const int my = mixRing.y + radius;
    x.Drag(browser, mx, my, mx, my - 60, 12);
    ASSERT_TRUE(RunUntil([&] { return !record_.calls.empty() && record_.calls.back() == "touch 7 off"; }))
        << "no gesture reached the host";
    EXPECT_EQ(record_.calls.front(), "touch 7 on");
    ASSERT_FALSE(record_.writes.empty());
    for (const auto& [port, value] : record_.writes) {
        EXPECT_EQ(port, kMixPort);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 100.0f);
    }
    EXPECT_GT(record_.writes.back().second, 55.0f) << "dragging up turns Mix up";
}

// A second instance with its UI in a window of its own, beside the first: two UIs of
// the module in one host process.
class TwoUis : public UiDescriptor {
protected:
    void SetUp() override {
        UiDescriptor::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        parent2_ = MapHostWindow(1040);
        plugin2_ = Lv2Instance::Create(lilv_, 48000, kBlock);
        ASSERT_TRUE(plugin2_);
        plugin2_->Activate();
    }
    void TearDown() override {
        if (handle2_) ui_->cleanup(std::exchange(handle2_, nullptr));
        plugin2_.reset();
        UiDescriptor::TearDown();
    }
    LV2UI_Handle InstantiateSecond() {
        LV2UI_Widget widget = nullptr;
        return InstantiateIn(parent2_, plugin2_.get(), record2_, touch2_, resize2_, widget);
    }
    // The host's loop for both: each open UI's idle and a block of each instance.
    bool RunBoth(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            for (LV2UI_Handle handle : {handle_, handle2_})
                if (handle) idle_->idle(handle);
            for (Lv2Instance* plugin : {plugin_.get(), plugin2_.get()}) {
                for (int c = 0; c < 2; ++c) std::copy_n(signal_.begin() + position_, kBlock, plugin->In(c).begin());
                plugin->Run(kBlock);
            }
            position_ = (position_ + kBlock) % (48000 - kBlock);
            if (done()) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    Window SecondBrowser() {
        int depth = 0;
        return FindDeepest(xdisplay_, parent2_, "CRANZEL", 0, depth);
    }

    Window parent2_ = 0;
    std::unique_ptr<Lv2Instance> plugin2_;
    LV2UI_Handle handle2_ = nullptr;
    HostRecord record2_;
    LV2UI_Touch touch2_{};
    LV2UI_Resize resize2_{};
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
    ASSERT_TRUE(RunBoth([&] { return !record2_.calls.empty() && record2_.calls.back() == "touch 7 off"; }));
    EXPECT_TRUE(record_.writes.empty());
    EXPECT_TRUE(std::none_of(record_.calls.begin(), record_.calls.end(),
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
