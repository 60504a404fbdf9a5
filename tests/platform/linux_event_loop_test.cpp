// The project's own run loop, as the tests and tools use it in place of a host's.

#include "linux_event_loop.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <thread>

#include "linux_counting_handlers.h"

namespace cranzel::platform {
namespace {
using namespace std::chrono_literals;
using test::CountingEventHandler;
using test::CountingTimerHandler;
using Clock = std::chrono::steady_clock;

// A pipe whose read end a handler watches.
struct Pipe {
    std::array<int, 2> fds{-1, -1};
    Pipe() { EXPECT_EQ(::pipe(fds.data()), 0); }
    ~Pipe() {
        for (int fd : fds) ::close(fd);
    }
    int ReadEnd() const { return fds[0]; }
    // Writes one byte, which makes the read end readable until Drain takes it out again.
    void Signal() const { ASSERT_EQ(::write(fds[1], "x", 1), 1); }
    void Drain() const {
        char c;
        ASSERT_EQ(::read(fds[0], &c, 1), 1);
    }
};

TEST(EventLoop, TimerTicksRepeatedlyButNeverBeforeItsInterval) {
    EventLoop loop;
    CountingTimerHandler timer;
    // Taken before the registration, so the measured time can only be longer than the timer's own.
    // Five ticks of 10 ms cannot be done in under 50 ms; the 10 s is just a ceiling for a slow
    // machine.
    const auto start = Clock::now();
    ASSERT_EQ(loop.registerTimer(&timer, 10), Steinberg::kResultOk);
    EXPECT_TRUE(loop.RunUntil([&] { return timer.Calls() >= 5; }, 10s));
    EXPECT_GE(Clock::now() - start, 50ms);
    // The timer is declared after the loop and so destroyed before it; leaving it registered would
    // make the loop release a handler that is gone.
    EXPECT_EQ(loop.unregisterTimer(&timer), Steinberg::kResultOk);
}

TEST(EventLoop, ReadableDescriptorCallsItsHandlerWithTheDescriptor) {
    EventLoop loop;
    Pipe pipe;
    CountingEventHandler handler;
    int seenFd = -1;
    handler.action = [&](int fd) {
        seenFd = fd;
        // Without reading the byte the pipe would stay readable and the handler could be called
        // again, past the count of 1 waited for below.
        pipe.Drain();
    };
    ASSERT_EQ(loop.registerEventHandler(&handler, pipe.ReadEnd()), Steinberg::kResultOk);
    // Nothing has been written yet, so a call in this time would be a false alarm.
    loop.RunFor(20ms);
    EXPECT_EQ(handler.Calls(), 0);
    pipe.Signal();
    EXPECT_TRUE(loop.RunUntil([&] { return handler.Calls() == 1; }, 10s));
    EXPECT_EQ(seenFd, pipe.ReadEnd());
    loop.unregisterEventHandler(&handler);
}

TEST(EventLoop, HandlersMayUnregisterThemselvesAndOthersWhileDispatched) {
    EventLoop loop;
    Pipe first, second;
    CountingEventHandler a, b;
    // Removes its own registration while the loop is calling it, and that of a handler whose
    // descriptor is ready too.
    a.action = [&](int) {
        loop.unregisterEventHandler(&a);
        loop.unregisterEventHandler(&b);
    };
    ASSERT_EQ(loop.registerEventHandler(&a, first.ReadEnd()), Steinberg::kResultOk);
    ASSERT_EQ(loop.registerEventHandler(&b, second.ReadEnd()), Steinberg::kResultOk);
    first.Signal();
    second.Signal();  // both readable in the same round; b is gone before its turn
    loop.RunFor(50ms);
    EXPECT_EQ(a.Calls(), 1);
    EXPECT_EQ(b.Calls(), 0);
    // The 1 left is the count each handler starts with: the loop has given back its references
    // although they were unregistered during dispatch.
    EXPECT_EQ(a.References(), 1);
    EXPECT_EQ(b.References(), 1);
}

TEST(EventLoop, TimerCancellingItselfIsNotCalledAgain) {
    EventLoop loop;
    CountingTimerHandler timer;
    timer.action = [&] { loop.unregisterTimer(&timer); };
    loop.registerTimer(&timer, 1);
    // Long enough for many ticks of a 1 ms timer, so a cancellation that did not hold would show
    // as a higher count.
    loop.RunFor(50ms);
    EXPECT_EQ(timer.Calls(), 1);
    EXPECT_EQ(timer.References(), 1);
}

TEST(EventLoop, HoldsOneReferencePerRegistrationAndDropsThemAtTheEnd) {
    // The handlers and the pipe are declared outside the block so that they outlive the loop,
    // whose end releases what is still registered.
    CountingTimerHandler timer;
    CountingEventHandler handler;
    Pipe pipe;
    {
        EventLoop loop;
        loop.registerTimer(&timer, 1000);
        loop.registerEventHandler(&handler, pipe.ReadEnd());
        EXPECT_EQ(timer.References(), 2);
        EXPECT_EQ(handler.References(), 2);
        EXPECT_EQ(loop.unregisterTimer(&timer), Steinberg::kResultOk);
        // A second removal finds nothing and must not release again, which the count below
        // confirms.
        EXPECT_EQ(loop.unregisterTimer(&timer), Steinberg::kResultFalse);
        EXPECT_EQ(timer.References(), 1);
    }
    // This handler was never unregistered; the loop's destructor dropped the reference.
    EXPECT_EQ(handler.References(), 1);
}

TEST(EventLoop, RejectsNullHandlersAndBadDescriptors) {
    EventLoop loop;
    CountingEventHandler handler;
    // Each call has a single bad argument, so one check cannot hide behind the other: descriptor 0
    // is valid here, and the next line has a real handler.
    EXPECT_EQ(loop.registerEventHandler(nullptr, 0), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop.registerEventHandler(&handler, -1), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop.registerTimer(nullptr, 10), Steinberg::kInvalidArgument);
    EXPECT_EQ(loop.unregisterTimer(nullptr), Steinberg::kInvalidArgument);
    EXPECT_EQ(handler.References(), 1);
}

TEST(EventLoop, QuitFromAnotherThreadEndsRun) {
    EventLoop loop;
    std::thread quitter([&] {
        // Gives Run time to start waiting first, so that Quit normally has to wake it.
        std::this_thread::sleep_for(20ms);
        loop.Quit();
    });
    loop.Run();  // returns only through Quit
    quitter.join();
}

TEST(EventLoop, RegistrationFromAnotherThreadWakesAWaitingLoop) {
    EventLoop loop;
    CountingTimerHandler timer;
    timer.action = [&] { loop.Quit(); };
    // Nothing is registered when the loop starts, so no timer of its own would end the wait. If
    // the registration did not wake it, Run would not return and the test would hang.
    std::thread registrar([&] {
        std::this_thread::sleep_for(20ms);
        loop.registerTimer(&timer, 5);
    });
    loop.Run();
    registrar.join();
    EXPECT_GE(timer.Calls(), 1);
    // Comes after the join, so the registering thread is finished, and before the timer goes out
    // of scope.
    loop.unregisterTimer(&timer);
}

TEST(EventLoop, AnswersAsARunLoopAndCountsForeignReferences) {
    EventLoop loop;
    void* obj = nullptr;
    ASSERT_EQ(loop.queryInterface(Steinberg::Linux::IRunLoop_iid, &obj), Steinberg::kResultOk);
    EXPECT_EQ(obj, static_cast<Steinberg::Linux::IRunLoop*>(&loop));
    EXPECT_EQ(loop.ReferenceCount(), 1u);
    // Gives back the reference queryInterface added. The loop is on the stack and is still used
    // after its count reaches 0, so release must not delete it.
    loop.release();
    EXPECT_EQ(loop.ReferenceCount(), 0u);
    EXPECT_EQ(loop.queryInterface(Steinberg::Linux::ITimerHandler_iid, &obj), Steinberg::kNoInterface);
    // `obj` still held the loop's address from the first query, so this shows that a refused query
    // clears it.
    EXPECT_EQ(obj, nullptr);
}

}  // namespace
}  // namespace cranzel::platform
