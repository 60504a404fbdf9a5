#pragma once
// EventLoop: a small run loop of the project's own (poll on file descriptors plus
// timers) that implements Steinberg::Linux::IRunLoop. The tests and the tools drive
// the plug-in's UI-thread code through it exactly as a Linux host's run loop would.
//
// All handlers run on the thread that calls Run/RunFor/RunUntil. Registration may
// happen from any thread (hosts create plug-in instances from several threads);
// Quit may be called from any thread. The registrations and how a round serves them
// are PollRunLoop's; this loop adds the waiting.

#include <atomic>
#include <chrono>
#include <functional>

#include "platform/linux_poll_run_loop.h"

namespace cranzel::platform {

class EventLoop final : public PollRunLoop {
public:
    EventLoop();
    ~EventLoop();

    // [ui, the loop's thread] Dispatches handlers until Quit.
    void Run();
    // [ui, the loop's thread] Dispatches handlers for about `duration`, or until Quit.
    void RunFor(std::chrono::milliseconds duration);
    // [ui, the loop's thread] Dispatches until `done` returns true (checked after every dispatch)
    // or `timeout` passes; returns whether `done` became true.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    // [any thread] Makes the running dispatch return, or the next one when none is
    // running (so a Quit from another thread cannot be lost to a race with Run).
    void Quit();

private:
    void RegistrationsChanged() override;
    void Woken() override;
    bool Stopping() const override;

    // [any thread] Interrupts a poll in progress, so that new registrations and Quit
    // take effect at once.
    void Wake() const;

    // [ui, the loop's thread] One round: wait for a descriptor or the next timer (at most until
    // `limit`), then call every handler that is ready.
    void DispatchOnce(RunLoopClock::time_point limit);
    // [ui, the loop's thread] Ends a Run, RunFor or RunUntil: the next one runs again.
    void ClearQuit();

    const int wakeFd_;
    std::atomic<bool> quitRequested_{false};
};

}  // namespace cranzel::platform
