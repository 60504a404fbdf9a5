// The idle timer of real instances ticking through a Linux host's run loop.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "linux_event_loop.h"
#include "platform/linux_run_loop.h"
#include "recording_plugin.h"

namespace cranzel {
namespace {
using namespace std::chrono_literals;
using test::RecordingPlugin;

// The idle timer of real instances on a run loop. The ticks come from the loop's
// thread, so the most-derived destructor stops the timer before its own parts go.
class IdleCounter final : public RecordingPlugin {
public:
    explicit IdleCounter(std::atomic<int>& ticks) : RecordingPlugin(1), ticks_(ticks) { StartIdleTimer(); }
    ~IdleCounter() override { StopIdleTimer(); }
    void IdleHook() override { ++ticks_; }

private:
    std::atomic<int>& ticks_;
};

TEST(ApiBase, IdleTimerTicksUntilTheInstanceIsDestroyed) {
    platform::EventLoop loop;
    std::atomic<int> first{0}, second{0};
    auto a = std::make_unique<IdleCounter>(first);
    auto b = std::make_unique<IdleCounter>(second);
    platform::OfferHostRunLoop(&loop);
    ASSERT_TRUE(loop.RunUntil([&] { return first >= 2 && second >= 2; }, 10s));
    a.reset();
    const int firstAtDestruction = first;
    const int secondBefore = second;
    EXPECT_TRUE(loop.RunUntil([&] { return second >= secondBefore + 2; }, 10s));
    EXPECT_EQ(first, firstAtDestruction);
    b->StopIdleTimer();
    b->StopIdleTimer();
    EXPECT_EQ(loop.ReferenceCount(), 0u);  // the last timer gave the loop back
}

// Hosts create and release instances on several threads while the UI thread ticks.
TEST(ApiBase, InstancesComeAndGoOnManyThreadsWhileTheLoopTicks) {
    platform::EventLoop loop;
    std::atomic<int> keeperTicks{0};
    IdleCounter keeper(keeperTicks);
    platform::OfferHostRunLoop(&loop);
    std::atomic<int> ticks{0};
    std::atomic<int> done{0};
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i) {
                IdleCounter instance(ticks);
                std::this_thread::sleep_for(std::chrono::milliseconds((t + i) % 4 * 20));
            }
            ++done;
        });
    }
    EXPECT_TRUE(loop.RunUntil([&] { return done == kThreads; }, 120s));
    for (auto& thread : threads) thread.join();
    EXPECT_GT(keeperTicks, 0);
}

}  // namespace
}  // namespace cranzel
