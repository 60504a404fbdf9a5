#pragma once
// The LV2 host of the UI tests: the plug-in runs in lilv, the module's UI descriptors
// are looked up as a host looks them up (lv2ui_descriptor by index), and what a UI
// hands the host (port writes, ui:touch, ui:resize) is written down in a HostRecord.
// Host windows are made on an X server of the test's own; each UI and the helper it
// starts find the server through DISPLAY, as every X program does.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <lv2/ui/ui.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lilv_host.h"
#include "private_display.h"

namespace cranzel::test {

// The module's UIs.
inline constexpr const char* kX11UiUri = "urn:orlinvex:cranzel:ui";

inline constexpr uint32_t kMixPort = 4 + 3;
inline constexpr uint32_t kVolumePort = 4 + 4;

// What a UI told the host, in order.
struct HostRecord {
    std::vector<std::string> calls;
    std::vector<std::pair<uint32_t, float>> writes;
};

// The host's ends of a UI's calls, each writing into the HostRecord its handle or
// controller points at.
void RecordWrite(LV2UI_Controller controller, uint32_t port, uint32_t size, uint32_t protocol, const void* buffer);
void RecordTouch(LV2UI_Feature_Handle handle, uint32_t port, bool grabbed);
int RecordResize(LV2UI_Feature_Handle handle, int width, int height);

// One plug-in instance the host runs for a UI, with what its UI told the host.
struct HostedPlugin {
    std::unique_ptr<Lv2Instance> plugin;
    HostRecord record;
    std::size_t applied = 0;  // how many of the record's writes reached the ports
    LV2UI_Touch touch{};
    LV2UI_Resize resize{};
};

class Lv2UiTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kTimeout{30000};
    static constexpr int kBlock = 256;

    void SetUp() override;
    void TearDown() override;

    // The module's UI descriptor with `uri`; null when it has none.
    const LV2UI_Descriptor* UiOfUri(const char* uri) const;
    // A new instance of the plug-in, active, whose UI features record into it.
    std::unique_ptr<HostedPlugin> NewPlugin();
    // A host's window for a UI, mapped, `x` pixels from the screen's left edge.
    Window MapHostWindow(int x);
    // One block of the tone through `hosted`, after the UI's writes reached its ports,
    // as a host applies them.
    void RunBlock(HostedPlugin& hosted);
    // The host's loop: `serve` (the UIs' idle or run calls), a block of every one of
    // `plugins`, until `done` or `timeout`.
    bool RunUntil(const std::function<void()>& serve, const std::vector<HostedPlugin*>& plugins,
                  const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);
    // The cranzel-webview helpers of this process.
    std::size_t Helpers() const;
    // Waits (past the helper's linger time) until this process has no helper left.
    bool WaitForNoHelper();

    // Room for three editors side by side.
    PrivateDisplay display_{3200, 800};
    Display* xdisplay_ = nullptr;
    LilvHost lilv_;
    std::vector<float> signal_;
    void* module_ = nullptr;

private:
    int position_ = 0;
};

}  // namespace cranzel::test
