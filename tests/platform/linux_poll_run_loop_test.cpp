// When a run loop's timer fires next: on its cadence while the loop keeps up, one
// interval after now once it fell behind (never a burst of the ticks it missed).

#include "platform/linux_poll_run_loop.h"

#include <gtest/gtest.h>

#include <chrono>

namespace cranzel::platform {
namespace {
using namespace std::chrono_literals;

TEST(NextTimerDue, KeepsTheCadenceAndNeverCatchesUpInABurst) {
    struct Case {
        RunLoopClock::duration firedLate;  // how long after its due time the tick came
        RunLoopClock::duration nextAfterDue;
    };
    const Case cases[] = {
        {0ms, 10ms},   // on time
        {3ms, 10ms},   // late within the interval: the cadence holds
        {10ms, 20ms},  // late by exactly one interval: not due again at once
        {35ms, 45ms},  // three ticks missed: one interval after now
    };
    const RunLoopClock::time_point due{1s};
    for (const Case& c : cases) {
        EXPECT_EQ(NextTimerDue(due, 10ms, due + c.firedLate), due + c.nextAfterDue)
            << "fired " << std::chrono::duration_cast<std::chrono::milliseconds>(c.firedLate).count() << " ms late";
    }
}

}  // namespace
}  // namespace cranzel::platform
