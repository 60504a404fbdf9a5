/*
 * Adds waiting and stopping to the base class's rounds. The three run methods repeat DispatchOnce,
 * which turns the next due time into a timeout and passes along an eventfd that any thread can
 * write to end the wait. Quit sets its flag before waking, so the woken loop sees it; each run
 * clears the flag as it returns.
 */
#include "linux_event_loop.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace cranzel::platform {

EventLoop::EventLoop() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventLoop::~EventLoop() {
    if (wakeFd_ >= 0) ::close(wakeFd_);
}

void EventLoop::RegistrationsChanged() { Wake(); }

void EventLoop::Wake() const {
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {}
}

void EventLoop::Woken() {
    // One read takes the whole counter, so several wakes collapse into one.
    uint64_t count = 0;
    while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {}
}

bool EventLoop::Stopping() const { return quitRequested_.load(std::memory_order_acquire); }

void EventLoop::DispatchOnce(RunLoopClock::time_point limit) {
    const RunLoopClock::time_point wakeAt = NextDue(limit);
    const auto now = RunLoopClock::now();
    int timeoutMs = 0;
    if (wakeAt > now) {
        // Round up: waking a little late is harmless, waking early only spins.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
        // The cap keeps a distant limit, such as Run's time_point::max, within an int; the loop
        // simply goes round again.
        timeoutMs = static_cast<int>(std::min<decltype(wait)>(wait, 60'000));
    }
    DispatchRound(timeoutMs, wakeFd_);
}

void EventLoop::ClearQuit() { quitRequested_.store(false, std::memory_order_release); }

void EventLoop::Run() {
    while (!Stopping()) DispatchOnce(RunLoopClock::time_point::max());
    ClearQuit();
}

void EventLoop::RunFor(std::chrono::milliseconds duration) {
    const auto end = RunLoopClock::now() + duration;
    while (!Stopping() && RunLoopClock::now() < end) DispatchOnce(end);
    ClearQuit();
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = RunLoopClock::now() + timeout;
    // Checked before any dispatch, so a condition that already holds succeeds even with a zero
    // timeout.
    bool finished = done();
    while (!finished && !Stopping() && RunLoopClock::now() < end) {
        DispatchOnce(end);
        finished = done();
    }
    ClearQuit();
    return finished;
}

void EventLoop::Quit() {
    quitRequested_.store(true, std::memory_order_release);
    Wake();
}

}  // namespace cranzel::platform
