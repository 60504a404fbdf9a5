// UI-thread timers on Windows: window-less system timers ticking from the message loop
// of the thread that started them, one registry for the whole process.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "platform/timer.h"
#include "win_message_loop.h"

namespace cranzel::test {
namespace {
using namespace std::chrono_literals;

TEST(WindowsTimer, TicksOnTheStartingThreadFromItsMessageLoop) {
    const DWORD thread = GetCurrentThreadId();
    std::vector<DWORD> tickThreads;
    auto timer = StartTimer([&](Timer&) { tickThreads.push_back(GetCurrentThreadId()); }, 20);
    EXPECT_TRUE(tickThreads.empty()) << "nothing ticks before the loop runs";
    ASSERT_TRUE(PumpMessagesUntil([&] { return tickThreads.size() >= 3; }, 5s));
    for (DWORD tickThread : tickThreads) EXPECT_EQ(tickThread, thread);
}

TEST(WindowsTimer, StopsWhenCancelledAndCancellingTwiceDoesNothing) {
    int ticks = 0;
    auto timer = StartTimer([&](Timer&) { ++ticks; }, 10);
    ASSERT_TRUE(PumpMessagesUntil([&] { return ticks >= 2; }, 5s));
    timer->Cancel();
    timer->Cancel();
    const int atCancel = ticks;
    PumpMessagesFor(150ms);
    EXPECT_EQ(ticks, atCancel);
}

TEST(WindowsTimer, ACallbackMayCancelItsOwnTimer) {
    int ticks = 0;
    auto timer = StartTimer(
        [&](Timer& self) {
            ++ticks;
            self.Cancel();
        },
        10);
    ASSERT_TRUE(PumpMessagesUntil([&] { return ticks >= 1; }, 5s));
    PumpMessagesFor(100ms);
    EXPECT_EQ(ticks, 1);
}

TEST(WindowsTimer, DestroyingOneTimerLeavesTheOthersRunning) {
    int first = 0, second = 0;
    auto a = StartTimer([&](Timer&) { ++first; }, 10);
    auto b = StartTimer([&](Timer&) { ++second; }, 10);
    ASSERT_TRUE(PumpMessagesUntil([&] { return first >= 1 && second >= 1; }, 5s));
    a.reset();
    const int firstAtDestruction = first;
    const int secondBefore = second;
    ASSERT_TRUE(PumpMessagesUntil([&] { return second >= secondBefore + 3; }, 5s));
    EXPECT_EQ(first, firstAtDestruction);
}

TEST(WindowsTimer, EachThreadsTimersTickOnThatThread) {
    // Hosts create instances on several threads; each timer belongs to its thread's loop.
    constexpr int kThreads = 4;
    std::atomic<int> wrongThread{0};
    std::atomic<int> done{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            const DWORD self = GetCurrentThreadId();
            int ticks = 0;
            auto timer = StartTimer(
                [&](Timer&) {
                    ++ticks;
                    if (GetCurrentThreadId() != self) ++wrongThread;
                },
                10);
            if (PumpMessagesUntil([&] { return ticks >= 3; }, 10s)) ++done;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(done, kThreads);
    EXPECT_EQ(wrongThread, 0);
}

// The system's timer messages that reach the calling thread's loop in `duration`
// (every message is dispatched as usual).
int TimerMessagesFor(std::chrono::milliseconds duration) {
    int timerMessages = 0;
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_TIMER) ++timerMessages;
            DispatchMessageW(&message);
        }
    }
    return timerMessages;
}

// A host may release an instance off its UI thread: the system timer itself must go,
// not only its callback, or the loop keeps calling into a module that may be unloaded.
TEST(WindowsTimer, CancellingFromAnotherThreadEndsTheSystemTimer) {
    for (const bool destroy : {false, true}) {
        std::atomic<int> ticks{0};
        auto timer = StartTimer([&](Timer&) { ++ticks; }, 10);
        ASSERT_TRUE(PumpMessagesUntil([&] { return ticks >= 1; }, 5s));
        std::thread([&] {
            if (destroy)
                timer.reset();
            else
                timer->Cancel();
        }).join();
        const int atCancel = ticks;
        PumpMessagesFor(30ms);  // what the other thread left for this one runs first
        EXPECT_EQ(TimerMessagesFor(150ms), 0) << (destroy ? "destroyed" : "cancelled") << " elsewhere";
        EXPECT_EQ(ticks, atCancel);
    }
}

TEST(WindowsTimer, CancellingFromAnotherThreadStopsTheTicks) {
    std::atomic<int> ticks{0};
    auto timer = StartTimer([&](Timer&) { ++ticks; }, 10);
    ASSERT_TRUE(PumpMessagesUntil([&] { return ticks >= 1; }, 5s));
    std::thread([&] { timer->Cancel(); }).join();
    const int atCancel = ticks;
    PumpMessagesFor(100ms);
    EXPECT_EQ(ticks, atCancel);
}

}  // namespace
}  // namespace cranzel::test
