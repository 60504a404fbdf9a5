// The run loop the LV2 UIs lend their hosts' idle calls to: nothing waits, what is due
// runs, and handlers may unregister themselves while they run.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "lv2/idle_run_loop.h"
#include "platform/linux_run_loop_handler.h"

namespace cranzel {
namespace {

using namespace std::chrono_literals;

// Forwards each tick to a lambda, so a test can count calls in its own locals. The handlers are
// reference counted: the tests create them with new and give them up with release(), never delete.
class Timer final : public platform::RunLoopHandler<Steinberg::Linux::ITimerHandler> {
public:
    explicit Timer(std::function<void()> tick) : tick_(std::move(tick)) {}
    void PLUGIN_API onTimer() override { tick_(); }

private:
    std::function<void()> tick_;
};

class Reader final : public platform::RunLoopHandler<Steinberg::Linux::IEventHandler> {
public:
    explicit Reader(std::function<void(int)> ready) : ready_(std::move(ready)) {}
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor fd) override { ready_(fd); }

private:
    std::function<void(int)> ready_;
};

TEST(Lv2IdleRunLoop, TimersRunOnceDueAndNeverInABurst) {
    Lv2IdleRunLoop loop;
    int ticks = 0;
    auto* timer = new Timer([&] { ++ticks; });
    ASSERT_EQ(loop.registerTimer(timer, 20), Steinberg::kResultOk);
    loop.Dispatch();
    EXPECT_EQ(ticks, 0) << "not due yet";
    // Three whole periods of 20 ms pass in 70 ms, so a loop that caught up on missed ticks would
    // count 3 here instead of 1.
    std::this_thread::sleep_for(70ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 1) << "a late idle call gets one tick, not the missed ones";
    loop.unregisterTimer(timer);
    // Longer than one period, so a timer that was still registered would be due again at the next
    // Dispatch.
    std::this_thread::sleep_for(30ms);
    loop.Dispatch();
    EXPECT_EQ(ticks, 1);
    timer->release();
}

TEST(Lv2IdleRunLoop, ReadableDescriptorsAreServedWithoutWaiting) {
    Lv2IdleRunLoop loop;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    int reads = 0;
    // Declared before it is assigned because the lambda captures the variable by reference and
    // reads it only when it runs, after the assignment.
    Reader* reader = nullptr;
    reader = new Reader([&](int fd) {
        char byte;
        // Taking the byte empties the pipe. The later "y" makes it readable again, so a count that
        // stays at 1 can only come from the unregistering.
        EXPECT_EQ(read(fd, &byte, 1), 1);
        ++reads;
        loop.unregisterEventHandler(reader);  // a handler may leave while it runs
    });
    ASSERT_EQ(loop.registerEventHandler(reader, fds[0]), Steinberg::kResultOk);
    const auto start = std::chrono::steady_clock::now();
    loop.Dispatch();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 50ms) << "Dispatch never waits";
    EXPECT_EQ(reads, 0);
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    loop.Dispatch();
    EXPECT_EQ(reads, 1);
    ASSERT_EQ(write(fds[1], "y", 1), 1);
    loop.Dispatch();
    EXPECT_EQ(reads, 1) << "unregistered";
    reader->release();
    close(fds[0]);
    close(fds[1]);
}

}  // namespace
}  // namespace cranzel
