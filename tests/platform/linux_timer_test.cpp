// UI-thread timers ticking through a host run loop (here the project's own).
//
// The timer registry and its run-loop reference are process-wide: every test
// cancels all of its timers, which also gives the run loop back.

#include "platform/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "linux_event_loop.h"
#include "platform/linux_run_loop.h"

namespace cranzel {
namespace {
using namespace std::chrono_literals;
using platform::EventLoop;
using Clock = std::chrono::steady_clock;

// Each test starts timers, offers a run loop that lives on its stack, and pumps that loop, since
// ticks come only from there. Then it checks tick counts and how many references to the loop
// remain. The order start, offer, run matters, because an offer made while no timer exists is not
// kept. Loops and counters are declared before the timers that use them, so at the end of a test
// the timers go first and no callback or registry is left pointing at a dead local.
std::unique_ptr<Timer> CountingTimer(std::atomic<int>& ticks, int intervalMs) {
    return StartTimer([&ticks](Timer&) { ++ticks; }, intervalMs);
}

TEST(Timer, TicksAboutEveryIntervalOnTheOfferedRunLoop) {
    EventLoop loop;
    std::atomic<int> ticks{0};
    auto timer = CountingTimer(ticks, 10);
    platform::OfferHostRunLoop(&loop);
    const auto start = Clock::now();
    EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 5; }, 10s));
    // Five ticks at 10 ms take at least 50 ms, so a timer that fires early or in a bunch fails
    // here. Lateness is tolerated, as the 10 s limit only ends a test that would hang.
    EXPECT_GE(Clock::now() - start, 50ms);
}

TEST(Timer, StartedBeforeAnyRunLoopStartsTickingWhenOneIsOffered) {
    EventLoop loop;
    std::atomic<int> ticks{0};
    auto timer = CountingTimer(ticks, 5);
    EXPECT_EQ(platform::HostRunLoop(), nullptr);
    // Long enough for six 5 ms intervals, so a count of zero means the timer is waiting for a
    // loop, not that it had no time.
    loop.RunFor(30ms);
    EXPECT_EQ(ticks, 0);
    platform::OfferHostRunLoop(&loop);
    EXPECT_EQ(platform::HostRunLoop().get(), &loop);
    EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 2; }, 10s));
}

TEST(Timer, RunLoopIsKeptUntilTheLastTimerIsCancelled) {
    EventLoop loop;
    EventLoop other;
    std::atomic<int> ticks{0};
    // The loop is never run here: these two timers exist only to hold it, so their long interval
    // does not matter.
    auto first = CountingTimer(ticks, 1000);
    auto second = CountingTimer(ticks, 1000);
    platform::OfferHostRunLoop(&loop);
    platform::OfferHostRunLoop(&other);  // the first offer holds
    EXPECT_EQ(platform::HostRunLoop().get(), &loop);
    // Two timers but one reference: the registry holds the loop once for all of them.
    EXPECT_EQ(loop.ReferenceCount(), 1u);
    EXPECT_EQ(other.ReferenceCount(), 0u);
    first->Cancel();
    EXPECT_EQ(loop.ReferenceCount(), 1u);
    // One timer ends by Cancel and the other by destruction, so both ways must count towards
    // giving the loop back.
    second.reset();
    EXPECT_EQ(loop.ReferenceCount(), 0u);
    EXPECT_EQ(platform::HostRunLoop(), nullptr);
}

TEST(Timer, RunLoopOfferedWithoutTimersIsNotKept) {
    EventLoop loop;
    platform::OfferHostRunLoop(&loop);
    EXPECT_EQ(platform::HostRunLoop(), nullptr);
    EXPECT_EQ(loop.ReferenceCount(), 0u);
}

// A host loop that will not take timers: they never tick, as when the window
// system cannot start one, and nothing keeps the loop.
class RefusingRunLoop final : public Steinberg::Linux::IRunLoop {
public:
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler*,
                                                       Steinberg::Linux::FileDescriptor) override {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler*) override {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler*,
                                                Steinberg::Linux::TimerInterval) override {
        // Counted so that the test can tell a refused request from one that was never made.
        ++timerRequests;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler*) override {
        ++unregisterRequests;
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void**) override {
        return Steinberg::kNoInterface;
    }
    // Only counts and never deletes, so the object can live on the stack. One release too many
    // would wrap 0 to 4294967295 and fail the check for 0.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override { return --references; }

    Steinberg::uint32 references = 0;
    int timerRequests = 0;
    int unregisterRequests = 0;
};

TEST(Timer, RunLoopThatRefusesTimersIsNotKept) {
    RefusingRunLoop refusing;
    std::atomic<int> ticks{0};
    // Has to exist before the offer, or the loop would be passed over without being asked for a
    // timer.
    auto waiting = CountingTimer(ticks, 5);
    platform::OfferHostRunLoop(&refusing);
    EXPECT_EQ(refusing.timerRequests, 1);
    EXPECT_EQ(refusing.references, 0u);
    EXPECT_EQ(platform::HostRunLoop(), nullptr);
    waiting.reset();
    EXPECT_EQ(refusing.unregisterRequests, 0);  // never registered, never unregistered

    // A working loop offered later serves the timers started after it.
    EventLoop loop;
    auto later = CountingTimer(ticks, 2);
    platform::OfferHostRunLoop(&loop);
    EXPECT_TRUE(loop.RunUntil([&] { return ticks >= 1; }, 10s));
}

TEST(Timer, CallbackMayCancelItselfAndOtherTimers) {
    EventLoop loop;
    std::atomic<int> otherTicks{0};
    auto other = CountingTimer(otherTicks, 1);
    int ownTicks = 0;
    auto self = StartTimer(
        [&](Timer& t) {
            // Equality makes the cancelling branch run once, on the third tick. Cancel is called
            // inside the timer's own tick here, so it must return without waiting for that tick to
            // end.
            if (++ownTicks == 3) {
                t.Cancel();
                other->Cancel();
            }
        },
        2);
    platform::OfferHostRunLoop(&loop);
    EXPECT_TRUE(loop.RunUntil([&] { return ownTicks == 3; }, 10s));
    const int otherAtCancel = otherTicks;
    // If either Cancel had failed, 30 ms would leave room for about 15 more own ticks and 30 of
    // the other timer.
    loop.RunFor(30ms);
    EXPECT_EQ(ownTicks, 3);
    EXPECT_EQ(otherTicks, otherAtCancel);
    EXPECT_EQ(loop.ReferenceCount(), 0u);  // both cancelled: the loop is given back
}

TEST(Timer, DestroyingOneTimerLeavesTheOthersTicking) {
    EventLoop loop;
    std::atomic<int> a{0}, b{0}, c{0};
    auto ta = CountingTimer(a, 2);
    auto tb = CountingTimer(b, 2);
    auto tc = CountingTimer(c, 2);
    platform::OfferHostRunLoop(&loop);
    // All three must have ticked first, or a count for b that stands still would prove nothing.
    ASSERT_TRUE(loop.RunUntil([&] { return a > 0 && b > 0 && c > 0; }, 10s));
    tb.reset();
    const int bAtDestruction = b;
    const int aBefore = a, cBefore = c;
    // Three more ticks of both neighbours show that enough time passed for b to have ticked too,
    // had it survived.
    EXPECT_TRUE(loop.RunUntil([&] { return a >= aBefore + 3 && c >= cBefore + 3; }, 10s));
    EXPECT_EQ(b, bAtDestruction);
}

TEST(Timer, CancelFromAnotherThreadWaitsForARunningTick) {
    EventLoop loop;
    std::atomic<bool> inCallback{false};
    std::atomic<bool> cancelReturnedDuringCallback{false};
    auto timer = StartTimer(
        [&](Timer&) {
            inCallback = true;
            // Holds the tick open so that Cancel lands inside it. A Cancel that did not wait would
            // return with inCallback still true.
            std::this_thread::sleep_for(30ms);
            inCallback = false;
        },
        1);
    std::thread canceller([&] {
        while (!inCallback) std::this_thread::yield();
        timer->Cancel();
        cancelReturnedDuringCallback = inCallback.load();
        // Run has no time limit, so this is what lets the test thread go on to the join.
        loop.Quit();
    });
    platform::OfferHostRunLoop(&loop);
    loop.Run();
    canceller.join();
    EXPECT_FALSE(cancelReturnedDuringCallback);
}

// Instances come and go on several threads while the loop thread ticks: no
// callback may run once its timer's destruction has returned.
TEST(Timer, StartAndDestroyFromOtherThreadsWhileTicking) {
    EventLoop loop;
    std::atomic<int> keeperTicks{0};
    // Keeps the loop held whenever no worker has a timer. Without it the offer below would not be
    // kept, as no worker has started yet.
    auto keeper = CountingTimer(keeperTicks, 1);
    platform::OfferHostRunLoop(&loop);

    std::atomic<int> lateTicks{0};
    std::atomic<int> churnTicks{0};
    std::atomic<int> workersDone{0};
    constexpr int kWorkers = 4;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&] {
            for (int i = 0; i < 40; ++i) {
                // Shared with the callback by value, so a tick that came too late would still read
                // a live flag and be counted.
                auto destroyed = std::make_shared<std::atomic<bool>>(false);
                auto timer = StartTimer(
                    [&, destroyed](Timer&) {
                        if (*destroyed) ++lateTicks;
                        ++churnTicks;
                    },
                    1);
                // Sleeps of 0, 1 and 2 ms around a 1 ms interval put the destruction before, near
                // and after the first tick.
                std::this_thread::sleep_for(std::chrono::milliseconds(i % 3));
                timer.reset();
                *destroyed = true;
            }
            ++workersDone;
        });
    }
    // This thread does the ticking, so it must run the loop until the workers finish; joining them
    // first would stop all ticks.
    EXPECT_TRUE(loop.RunUntil([&] { return workersDone == kWorkers; }, 60s));
    for (auto& worker : workers) worker.join();
    EXPECT_EQ(lateTicks, 0);
    EXPECT_GT(keeperTicks, 0);
    // Shows that workers' timers did tick, without which zero late ticks would mean nothing.
    EXPECT_GT(churnTicks, 0);
    keeper.reset();
    EXPECT_EQ(loop.ReferenceCount(), 0u);
}

}  // namespace
}  // namespace cranzel
