/*
 * Plays the part of an LV2 host for a test fixture. A UI's port writes pile up in its HostRecord
 * through RecordWrite, and the next RunBlock moves the new ones into the plug-in's controls before
 * it processes a block of a 220 Hz tone. RunUntil repeats this for each given plug-in until a
 * condition holds or time runs out. The lookups and windows need the module and X connection that
 * SetUp opens.
 */
#include "ui_test_host.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <thread>

#include "linux_process_usage.h"
#include "webview/browser_linger.h"

namespace cranzel::test {

using namespace std::chrono_literals;

namespace {

// Ports 4 to 8 index the table after subtracting 4, so port 7 gives entry 3, "mix"; other numbers
// give "enabled".
std::string Symbol(uint32_t port) {
    const char* symbols[] = {"resolution", "downsample", "gate_rate", "mix", "volume"};
    return port >= 4 && port < 9 ? symbols[port - 4] : "enabled";
}

}  // namespace

void RecordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer) {
    auto& record = *static_cast<HostRecord*>(controller);
    // Protocol 0 is LV2's plain float value. Anything else leaves "bad write" in the calls but no
    // entry in writes, so it never reaches the plug-in.
    if (protocol != 0 || size != sizeof(float)) {
        record.calls.push_back("bad write");
        return;
    }
    const float value = *static_cast<const float*>(buffer);
    record.writes.emplace_back(port, value);
    record.calls.push_back("write " + std::to_string(port));
}

void RecordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed) {
    static_cast<HostRecord*>(handle)->calls.push_back("touch " + std::to_string(port) + (grabbed ? " on" : " off"));
}

int RecordResize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<HostRecord*>(handle)->calls.push_back("resize " + std::to_string(width) + "x" + std::to_string(height));
    return 0;
}

void Lv2UiTest::SetUp() {
    ASSERT_TRUE(display_.Valid()) << "no Xvfb";
    setenv("DISPLAY", display_.Name().c_str(), 1);
    xdisplay_ = XOpenDisplay(display_.Name().c_str());
    ASSERT_TRUE(xdisplay_);
    // A tone for the scope to draw.
    for (int i = 0; i < 48000; ++i)
        signal_.push_back(static_cast<float>(0.5 * std::sin(2.0 * std::numbers::pi * 220.0 * i / 48000.0)));
    module_ = dlopen((Lv2BundlePath() / "Cranzel.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(module_) << dlerror();
}

void Lv2UiTest::TearDown() {
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so either pointer may still be
    // null.
    if (module_) dlclose(module_);
    if (xdisplay_) XCloseDisplay(xdisplay_);
}

const LV2UI_Descriptor* Lv2UiTest::UiOfUri(const char* uri) const {
    auto* descriptorOf = reinterpret_cast<const LV2UI_Descriptor* (*)(uint32_t)>(dlsym(module_, "lv2ui_descriptor"));
    if (!descriptorOf) return nullptr;
    for (uint32_t i = 0; const LV2UI_Descriptor* ui = descriptorOf(i); ++i)
        if (ui->URI && std::string_view(ui->URI) == uri) return ui;
    return nullptr;
}

std::unique_ptr<HostedPlugin> Lv2UiTest::NewPlugin() {
    auto hosted = std::make_unique<HostedPlugin>();
    hosted->plugin = Lv2Instance::Create(lilv_, 48000, kBlock);
    if (!hosted->plugin) return nullptr;
    hosted->plugin->Activate();
    // Both handles point into this HostedPlugin, so it must stay at its heap address while a UI
    // uses them.
    hosted->touch = {&hosted->record, RecordTouch};
    hosted->resize = {&hosted->record, RecordResize};
    return hosted;
}

Window Lv2UiTest::MapHostWindow(int x) {
    const Window window = XCreateSimpleWindow(xdisplay_, DefaultRootWindow(xdisplay_), x, 0, 1024, 627, 0, 0, 0);
    XMapWindow(xdisplay_, window);
    XSync(xdisplay_, False);
    return window;
}

void Lv2UiTest::RunBlock(HostedPlugin& hosted) {
    HostRecord& record = hosted.record;
    // With 3 writes and applied at 1, entries 1 and 2 are set in order, so a later write to the
    // same port wins.
    for (; hosted.applied < record.writes.size(); ++hosted.applied)
        hosted.plugin->Control(Symbol(record.writes[hosted.applied].first)) = record.writes[hosted.applied].second;
    for (int c = 0; c < 2; ++c) std::copy_n(signal_.begin() + position_, kBlock, hosted.plugin->In(c).begin());
    hosted.plugin->Run(kBlock);
}

bool Lv2UiTest::RunUntil(const std::function<void()>& serve, const std::vector<HostedPlugin*>& plugins,
                         const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
        serve();
        for (HostedPlugin* hosted : plugins) RunBlock(*hosted);
        // Advances once per round, so all plug-ins get the same block. The modulus, 47744, keeps
        // the start at 47743 or less, from where 256 samples still fit into the 48000.
        position_ = (position_ + kBlock) % (48000 - kBlock);
        if (done()) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

std::size_t Lv2UiTest::Helpers() const { return ChildrenNamed(getpid(), "cranzel-webview").size(); }

bool Lv2UiTest::WaitForNoHelper() {
    const auto deadline = std::chrono::steady_clock::now() + platform::kBrowserLinger + 10s;
    while (Helpers() != 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
    return Helpers() == 0;
}

}  // namespace cranzel::test
