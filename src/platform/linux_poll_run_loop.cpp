/*
 * Keeps descriptor and timer registrations in two lists under one mutex and serves them in rounds.
 * A round copies descriptors and serials under the lock, polls without it, then looks up the
 * serial again before a handler call, and timers follow the same pattern. Handlers are called and
 * released with the mutex free, because they may call back into the loop and the mutex is not
 * recursive. Removing an entry therefore takes effect even in the middle of a round.
 */
#include "platform/linux_poll_run_loop.h"

#include <algorithm>

namespace cranzel::platform {
namespace {
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::Linux::FileDescriptor;
using Steinberg::Linux::IEventHandler;
using Steinberg::Linux::ITimerHandler;
using Steinberg::Linux::TimerInterval;

// Owns the reference taken under the lock for the duration of a handler call, so
// that a handler which is unregistered (and released by the loop) during its own
// call, or from another thread meanwhile, stays alive until the call returns.
template <typename Handler>
class CallGuard {
public:
    // The caller must already have taken the reference; the guard only gives it back.
    explicit CallGuard(Handler* adopted) : handler_(adopted) {}
    ~CallGuard() { handler_->release(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    Handler* operator->() const { return handler_; }

private:
    Handler* handler_;
};

// Takes every entry of `handler` out of `entries` under `mutex` and releases them
// outside it: the last release may destroy the handler, and its destructor may talk
// to the loop again. False when `handler` had no entry.
template <typename Entry, typename Handler>
bool RemoveAll(std::mutex& mutex, std::vector<Entry>& entries, Handler* handler) {
    // A handler registered several times appears here once per entry, since each entry held its
    // own reference.
    std::vector<Handler*> taken;
    {
        std::lock_guard lock(mutex);
        for (const Entry& entry : entries)
            if (entry.handler == handler) taken.push_back(entry.handler);
        std::erase_if(entries, [handler](const Entry& e) { return e.handler == handler; });
    }
    for (Handler* h : taken) h->release();
    return !taken.empty();
}
}  // namespace

RunLoopClock::time_point NextTimerDue(RunLoopClock::time_point due, RunLoopClock::duration interval,
                                      RunLoopClock::time_point now) {
    // With due 100 and interval 10, a call at 105 gives 110 and keeps the cadence. At 137 the
    // missed ticks are dropped and the result is 147; at exactly 110 it is 120.
    const RunLoopClock::time_point next = due + interval;
    return next > now ? next : now + interval;
}

PollRunLoop::~PollRunLoop() {
    // The lists are emptied under the lock and released after it, so a handler's destructor that
    // unregisters finds no entry and no held mutex.
    std::vector<FdEntry> fds;
    std::vector<TimerEntry> timers;
    {
        std::lock_guard lock(mutex_);
        fds.swap(fds_);
        timers.swap(timers_);
    }
    for (const FdEntry& entry : fds) entry.handler->release();
    for (const TimerEntry& entry : timers) entry.handler->release();
}

template <typename Entry, typename Handler, typename MakeEntry>
tresult PollRunLoop::Add(std::vector<Entry>& entries, Handler* handler, MakeEntry make) {
    // The reference comes before the entry becomes visible: another thread could unregister the
    // handler right after the push and release it.
    handler->addRef();
    {
        std::lock_guard lock(mutex_);
        entries.push_back(make(nextSerial_++));
    }
    RegistrationsChanged();
    return kResultOk;
}

template <typename Entry, typename Handler>
tresult PollRunLoop::Remove(std::vector<Entry>& entries, Handler* handler) {
    const bool removed = RemoveAll(mutex_, entries, handler);
    RegistrationsChanged();
    return removed ? kResultOk : kResultFalse;
}

tresult PLUGIN_API PollRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    return Add(fds_, handler, [&](uint64_t serial) { return FdEntry{serial, handler, fd}; });
}

tresult PLUGIN_API PollRunLoop::unregisterEventHandler(IEventHandler* handler) {
    if (!handler) return kInvalidArgument;
    return Remove(fds_, handler);
}

tresult PLUGIN_API PollRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler) return kInvalidArgument;
    // A zero interval would leave the timer due again at once in every round, so it is raised to 1
    // ms. The first tick comes one full interval after registration.
    const auto interval = std::chrono::milliseconds(std::max<TimerInterval>(milliseconds, 1));
    return Add(timers_, handler, [&](uint64_t serial) {
        return TimerEntry{serial, handler, interval, RunLoopClock::now() + interval};
    });
}

tresult PLUGIN_API PollRunLoop::unregisterTimer(ITimerHandler* handler) {
    if (!handler) return kInvalidArgument;
    return Remove(timers_, handler);
}

// An overdue timer gives a time in the past, so a caller computing a wait from it must expect a
// negative span.
RunLoopClock::time_point PollRunLoop::NextDue(RunLoopClock::time_point limit) {
    std::lock_guard lock(mutex_);
    for (const TimerEntry& entry : timers_) limit = std::min(limit, entry.due);
    return limit;
}

void PollRunLoop::DispatchRound(int timeoutMs, int wakeFd) {
    std::vector<pollfd> polled;
    std::vector<uint64_t> serials;
    // The wake descriptor, if given, takes slot 0, so serials[i] belongs to polled[first + i].
    const std::size_t first = wakeFd >= 0 ? 1 : 0;
    {
        std::lock_guard lock(mutex_);
        polled.reserve(fds_.size() + first);
        serials.reserve(fds_.size());
        if (first) polled.push_back({wakeFd, POLLIN, 0});
        for (const FdEntry& entry : fds_) {
            polled.push_back({entry.fd, POLLIN, 0});
            serials.push_back(entry.serial);
        }
    }
    // With nothing to watch, poll still waits out the timeout.
    if ((!polled.empty() || timeoutMs > 0) && ::poll(polled.data(), polled.size(), timeoutMs) > 0) {
        if (first && (polled[0].revents & POLLIN)) Woken();
        DispatchDescriptors(polled, first, serials);
    }
    // Timers are served even when poll timed out or was interrupted by a signal.
    DispatchTimers();
}

void PollRunLoop::DispatchDescriptors(const std::vector<pollfd>& polled, std::size_t first,
                                      const std::vector<uint64_t>& serials) {
    for (std::size_t i = 0; i < serials.size(); ++i) {
        const pollfd& p = polled[first + i];
        // A hang-up or an error reads as readable: the handler's read sees the end or
        // the error and can unregister.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        if (Stopping()) return;
        IEventHandler* handler = nullptr;
        {
            std::lock_guard lock(mutex_);
            // The search goes by serial because a handler may have been removed and registered
            // anew, or a descriptor number reused, since the poll. Such a new entry has another
            // serial and waits for the next round.
            const auto it =
                std::find_if(fds_.begin(), fds_.end(), [&](const FdEntry& e) { return e.serial == serials[i]; });
            if (it == fds_.end()) continue;  // unregistered by an earlier handler of this round
            handler = it->handler;
            // Taken before the lock is dropped; otherwise another thread could remove the entry
            // and destroy the handler before the call.
            handler->addRef();
        }
        CallGuard<IEventHandler> guard(handler);
        guard->onFDIsSet(p.fd);
    }
}

void PollRunLoop::DispatchTimers() {
    // Serials are collected first because a handler may change timers_, which would invalidate an
    // iteration over it.
    std::vector<uint64_t> due;
    {
        std::lock_guard lock(mutex_);
        const auto now = RunLoopClock::now();
        for (const TimerEntry& entry : timers_)
            if (entry.due <= now) due.push_back(entry.serial);
    }
    for (const uint64_t serial : due) {
        if (Stopping()) return;
        ITimerHandler* handler = nullptr;
        {
            std::lock_guard lock(mutex_);
            const auto it =
                std::find_if(timers_.begin(), timers_.end(), [&](const TimerEntry& e) { return e.serial == serial; });
            if (it == timers_.end()) continue;
            // The next due time is set before the call, as onTimer may unregister the entry and
            // leave `it` dangling. The clock is read again because earlier handlers take time:
            // with interval 10, due 100 and a handler that ran until 125, the next tick is 135.
            it->due = NextTimerDue(it->due, it->interval, RunLoopClock::now());
            handler = it->handler;
            handler->addRef();
        }
        CallGuard<ITimerHandler> guard(handler);
        guard->onTimer();
    }
}

}  // namespace cranzel::platform
