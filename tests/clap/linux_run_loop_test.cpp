// The module's run loop over CLAP hosts' main threads (clap/linux_clap_run_loop.h),
// driven by fake hosts that record what is registered with them: timers and
// descriptors forwarded to the driver's host, handed over when the driver goes,
// descriptors polled on a host timer where the host cannot watch them, main-thread
// callbacks asked for where the host has no timers, and registrations made away from
// the main thread bound once it comes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <thread>

#include "clap/clap_platform_host.h"
#include "clap/linux_clap_run_loop.h"
#include "platform/linux_run_loop_handler.h"

namespace cranzel::test {
namespace {
using clap_platform::ClapRunLoop;
using namespace std::chrono_literals;

// Drives ClapRunLoop through fake CLAP hosts and checks which host holds each timer and descriptor
// at each step. A FakeHost keeps its registrations in public containers, and a test plays the
// host's part by calling OnHostTimer, OnHostFd or OnMainThread itself, so ticks come when the test
// asks for them. The counting handlers show what got through. The loop knows an instance by the
// address given to Join, and the tests end by unregistering their handlers and then calling Leave
// with that address.
class FakeHost {
public:
    FakeHost(bool timers, bool fds) {
        host_.clap_version = CLAP_VERSION;
        // The C callbacks find their object through this pointer, so a FakeHost has to stay at the
        // address it was built at.
        host_.host_data = this;
        host_.request_callback = [](const clap_host_t* h) { ++Of(h).callbacks; };
        extensions_.host = &host_;
        // The tables are static and shared by the fakes: their lambdas capture nothing and reach
        // the state of one host through Of.
        static const clap_host_timer_support_t timerSupport = {
            [](const clap_host_t* h, uint32_t period, clap_id* id) {
                FakeHost& self = Of(h);
                *id = self.nextId_++;
                self.timers[*id] = period;
                return true;
            },
            [](const clap_host_t* h, clap_id id) { return Of(h).timers.erase(id) == 1; },
        };
        // Registering a descriptor that is already in the set returns false, and so does removing
        // one that is not there.
        static const clap_host_posix_fd_support_t fdSupport = {
            [](const clap_host_t* h, int fd, clap_posix_fd_flags_t) { return Of(h).fds.insert(fd).second; },
            [](const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
            [](const clap_host_t* h, int fd) { return Of(h).fds.erase(fd) == 1; },
        };
        static const clap_host_thread_check_t threadCheck = {
            [](const clap_host_t* h) { return Of(h).onMainThread.load(); },
            [](const clap_host_t*) { return false; },
        };
        // The two flags decide which extensions the loop gets to see; the thread check is there
        // for both kinds of host.
        if (timers) extensions_.timerSupport = &timerSupport;
        if (fds) extensions_.fdSupport = &fdSupport;
        extensions_.threadCheck = &threadCheck;
    }
    const ClapHost& Extensions() const { return extensions_; }
    // The one timer of this period, or CLAP_INVALID_ID.
    clap_id TimerOf(uint32_t period) const {
        for (const auto& [id, p] : timers)
            if (p == period) return id;
        return CLAP_INVALID_ID;
    }

    std::map<clap_id, uint32_t> timers;
    std::set<int> fds;
    std::atomic<int> callbacks{0};
    std::atomic<bool> onMainThread{true};

private:
    static FakeHost& Of(const clap_host_t* host) { return *static_cast<FakeHost*>(host->host_data); }
    clap_host_t host_{};
    ClapHost extensions_;
    // Ids start at 100 in each fake, so the first timer of two different hosts has the same id.
    clap_id nextId_ = 100;
};

class CountingTimer final : public platform::RunLoopHandler<Steinberg::Linux::ITimerHandler> {
public:
    void PLUGIN_API onTimer() override { ++ticks; }
    std::atomic<int> ticks{0};
};

class CountingReader final : public platform::RunLoopHandler<Steinberg::Linux::IEventHandler> {
public:
    // The byte is left in the pipe: this counts the calls and does not read.
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override { ++calls; }
    int calls = 0;
};

class Pipe {
public:
    Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
    ~Pipe() {
        ::close(fds_[0]);
        ::close(fds_[1]);
    }
    int ReadEnd() const { return fds_[0]; }
    void Write() const { EXPECT_EQ(::write(fds_[1], "x", 1), 1); }

private:
    int fds_[2] = {-1, -1};
};

TEST(ClapRunLoop, TimersAndDescriptorsGoToTheDriversHost) {
    ClapRunLoop loop;
    FakeHost host(true, true);
    // Only the address matters; it is the key under which the host joins and later leaves.
    const int owner = 0;
    loop.Join(&owner, host.Extensions());
    auto timer = Steinberg::owned(new CountingTimer());
    auto reader = Steinberg::owned(new CountingReader());
    Pipe pipe;
    ASSERT_EQ(loop.registerTimer(timer, 50), Steinberg::kResultOk);
    ASSERT_EQ(loop.registerEventHandler(reader, pipe.ReadEnd()), Steinberg::kResultOk);
    EXPECT_EQ(host.timers, (std::map<clap_id, uint32_t>{{100, 50}})) << "the idle tick's own interval";
    EXPECT_EQ(host.fds, std::set<int>{pipe.ReadEnd()});
    EXPECT_EQ(loop.BoundCount(), 2u);

    loop.OnHostTimer(&owner, 100);
    loop.OnHostFd(&owner, pipe.ReadEnd());
    // Equal in value to owner but a different object, so its address differs and the loop must
    // ignore the call.
    const int stranger = 0;
    loop.OnHostTimer(&stranger, 100);  // only the driver's callbacks count
    EXPECT_EQ(timer->ticks, 1);
    EXPECT_EQ(reader->calls, 1);

    EXPECT_EQ(loop.unregisterTimer(timer), Steinberg::kResultOk);
    EXPECT_EQ(loop.unregisterEventHandler(reader), Steinberg::kResultOk);
    // The timer was already removed two lines up, so a second removal finds nothing and says so.
    EXPECT_EQ(loop.unregisterTimer(timer), Steinberg::kResultFalse);
    EXPECT_TRUE(host.timers.empty());
    EXPECT_TRUE(host.fds.empty());
    loop.Leave(&owner);
}

TEST(ClapRunLoop, WhatWasBoundMovesToTheNextDriverWhenItsInstanceGoes) {
    // A single loop serves both instances; the first to join becomes the driver, and the second
    // host stays empty until that one leaves.
    ClapRunLoop loop;
    FakeHost first(true, true), second(true, true);
    const int a = 0, b = 0;
    loop.Join(&a, first.Extensions());
    loop.Join(&b, second.Extensions());
    auto timer = Steinberg::owned(new CountingTimer());
    auto reader = Steinberg::owned(new CountingReader());
    Pipe pipe;
    loop.registerTimer(timer, 50);
    loop.registerEventHandler(reader, pipe.ReadEnd());
    EXPECT_EQ(first.timers.size(), 1u);
    EXPECT_TRUE(second.timers.empty());

    loop.Leave(&a);
    EXPECT_TRUE(first.timers.empty() && first.fds.empty()) << "everything left the first host while it was there";
    ASSERT_NE(second.TimerOf(50), CLAP_INVALID_ID);
    EXPECT_EQ(second.fds, std::set<int>{pipe.ReadEnd()});
    // The second host's first timer id is 100 as well, so the id alone cannot tell this tick from
    // a valid one; the address of a has to.
    loop.OnHostTimer(&a, 100);  // a late tick of the host that left
    EXPECT_EQ(timer->ticks, 0);
    loop.OnHostTimer(&b, second.TimerOf(50));
    EXPECT_EQ(timer->ticks, 1);

    loop.unregisterTimer(timer);
    loop.unregisterEventHandler(reader);
    loop.Leave(&b);
    EXPECT_TRUE(second.timers.empty() && second.fds.empty());
}

TEST(ClapRunLoop, DescriptorsTheHostCannotWatchArePolledOnAHostTimer) {
    ClapRunLoop loop;
    FakeHost host(true, false);
    const int owner = 0;
    loop.Join(&owner, host.Extensions());
    auto reader = Steinberg::owned(new CountingReader());
    Pipe pipe;
    loop.registerEventHandler(reader, pipe.ReadEnd());
    // The test asked for no timer itself, so one with this period can only be the loop's own poll
    // timer.
    const clap_id poll = host.TimerOf(clap_platform::kClapDescriptorPollMs);
    ASSERT_NE(poll, CLAP_INVALID_ID);
    loop.OnHostTimer(&owner, poll);
    EXPECT_EQ(reader->calls, 0) << "nothing to read yet";
    pipe.Write();
    // The same host tick now finds the pipe readable and passes it on to the reader, with no help
    // from a descriptor extension.
    loop.OnHostTimer(&owner, poll);
    EXPECT_EQ(reader->calls, 1);
    loop.unregisterEventHandler(reader);
    EXPECT_TRUE(host.timers.empty()) << "the poll timer goes with the last such descriptor";
    loop.Leave(&owner);
}

TEST(ClapRunLoop, WithoutTimerSupportMainThreadCallbacksServeTheTimers) {
    ClapRunLoop loop;
    FakeHost host(false, false);
    const int owner = 0;
    loop.Join(&owner, host.Extensions());
    auto timer = Steinberg::owned(new CountingTimer());
    loop.registerTimer(timer, 10);
    // A host without timer support has nothing to bind to, so the registration is kept by the loop
    // alone and the count stays at zero.
    EXPECT_EQ(loop.BoundCount(), 0u);
    // The waker asks for a callback once the timer is due, and waits for it.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (host.callbacks == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
    ASSERT_GT(host.callbacks, 0);
    std::this_thread::sleep_for(2ms);
    EXPECT_EQ(host.callbacks, 1) << "no second request before the first was answered";
    // Answering the request is what runs the due timer; the callback count alone would not show
    // that the handler was reached.
    loop.OnMainThread(&owner);
    EXPECT_EQ(timer->ticks, 1);
    loop.unregisterTimer(timer);
    loop.Leave(&owner);
}

TEST(ClapRunLoop, RegistrationsAwayFromTheMainThreadWaitForIt) {
    ClapRunLoop loop;
    FakeHost host(true, true);
    const int owner = 0;
    loop.Join(&owner, host.Extensions());
    auto timer = Steinberg::owned(new CountingTimer());
    // The test stays on one thread; the flag only changes what the host's thread check answers.
    host.onMainThread = false;
    loop.registerTimer(timer, 50);
    EXPECT_TRUE(host.timers.empty()) << "the host is not called away from its main thread";
    EXPECT_EQ(host.callbacks, 1) << "it is asked for the main thread instead";
    host.onMainThread = true;
    loop.OnMainThread(&owner);
    // The registration made earlier is carried out now, inside OnMainThread, with the interval it
    // was given.
    EXPECT_NE(host.TimerOf(50), CLAP_INVALID_ID);

    host.onMainThread = false;
    // Removal follows the same rule: the host keeps its timer until the next OnMainThread call,
    // although the loop has already been told to drop it.
    loop.unregisterTimer(timer);
    EXPECT_EQ(host.timers.size(), 1u) << "left for the main thread";
    host.onMainThread = true;
    loop.OnMainThread(&owner);
    EXPECT_TRUE(host.timers.empty());
    loop.Leave(&owner);
}

}  // namespace
}  // namespace cranzel::test
