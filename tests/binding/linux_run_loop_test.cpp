// A Linux host's run loop, offered through the host context at initialize, drives the
// idle timer before any editor view exists.

#include <gtest/gtest.h>

#include <chrono>

#include "host_application.h"
#include "linux_event_loop.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
using Steinberg::kResultOk;

TEST(Initialize, TheHostsRunLoopDrivesTheIdleTimer) {
    platform::EventLoop loop;
    auto host = host::MakeHostObject<host::HostApplication>("Some Linux Host", &loop);
    auto plug = TestPlug::Make();
    plug->StartIdleTimer();
    ASSERT_EQ(plug->initialize(host.get()), kResultOk);
    EXPECT_TRUE(loop.RunUntil([&] { return plug->idleHooks >= 2; }, std::chrono::seconds(5)));
    plug = nullptr;  // the last timer goes, and with it the registry's hold on the loop
}

}  // namespace
}  // namespace cranzel::test
