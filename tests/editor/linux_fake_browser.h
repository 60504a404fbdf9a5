#pragma once
// FakeBrowserTest: the plug-in's real browser host talking to a stand-in helper
// program that answers "ready" at once and writes down every line the plug-in sends.
// The scripts a test reads back are therefore exactly what the web view would have
// run in the page, through the same channel, dropped in the same states. No display
// is needed; the test drives the project's event loop as a host's run loop would.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/timer.h"
#include "linux_event_loop.h"
#include "scratch_folder.h"
#include "protocol_plugin.h"

namespace cranzel::test {

class FakeBrowserTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kTimeout{20000};

    void SetUp() override;
    void TearDown() override;

    // Opens the editor in a made-up parent window and waits for the browser.
    bool OpenEditor();
    // The scripts every browser of this test has received so far, in order.
    std::vector<std::string> Scripts() const;
    // Runs the loop until at least `count` scripts have arrived.
    bool WaitForScripts(std::size_t count);

    void* const parentWindow = reinterpret_cast<void*>(uintptr_t{0x2a00017});
    // Before the members that use it, so it is removed after them.
    ScratchFolder scratchFolder_{"cranzel-protocol-test"};
    const std::filesystem::path scratch = scratchFolder_.Path();
    std::filesystem::path received;
    std::unique_ptr<platform::EventLoop> loop;
    std::unique_ptr<Timer> keepAlive;
    std::unique_ptr<ProtocolPlugin> plugin;
};

}  // namespace cranzel::test
