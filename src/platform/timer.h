#pragma once
// The UI-thread timer the platform offers every layer (the framework's idle tick,
// the web view host's linger).
//
// Every running timer of the process sits in one registry guarded by one recursive
// lock. A tick enters the lock, finds the timer by its identifier and runs its
// callback inside the lock, so a timer being started or cancelled on another thread
// waits for a running tick to end, and a callback may cancel timers, its own
// included (re-entry). A callback must not destroy its own timer: the callback object
// is still running.
//
// The ticks come from the platform: on Linux from the host's run loop (see
// platform/linux_run_loop.h; a timer started before any run loop is known waits for
// the first one offered), on Windows from SetTimer on the thread that starts the
// timer, through that thread's message loop (platform/win_timer.cpp).

#include <cstdint>
#include <functional>
#include <memory>

namespace cranzel {

class Timer;
using TimerCallback = std::function<void(Timer&)>;

class Timer {
public:
    // [any thread] Cancels, then destroys the callback; waits for a tick in progress.
    virtual ~Timer() = default;  // slot 0
    // [any thread] No tick of this timer starts afterwards; waits for a tick in
    // progress unless called from inside it. Cancelling twice does nothing.
    virtual void Cancel() = 0;  // slot 1
};

// [any thread] Starts a timer that calls `callback` about every `intervalMs` on the
// UI thread (the thread of the host's run loop). Also returns a timer when the
// platform could not start one; such a timer never ticks.
std::unique_ptr<Timer> StartTimer(TimerCallback callback, int intervalMs);

}  // namespace cranzel
