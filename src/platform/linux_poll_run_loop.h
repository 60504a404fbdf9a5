#pragma once
// PollRunLoop: what every Steinberg::Linux::IRunLoop of this project keeps and does
// alike, whatever drives it: the registrations (one reference held on each handler),
// and one round of serving them through poll.
//
// Two loops build on it. The tools' and tests' EventLoop waits in poll until a
// descriptor or the next timer is due; the LV2 UIs' idle loop never waits and serves
// whatever is due when a host's idle call comes. Neither links the other's code: this
// piece is a library of its own, linked by the plug-in's code and by the host support.
//
// Registration may come from any thread (hosts create plug-in instances from several
// threads). Handlers run on the thread that dispatches, and may register and
// unregister handlers, themselves and each other included, while they run: every
// registration has a serial number of its own, so that a round which collected its
// work under the lock can tell, call by call, whether the registration it is about to
// serve still exists.

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/linux_counted_run_loop.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

using RunLoopClock = std::chrono::steady_clock;

// When a timer that was due at `due` and has just fired is due next: one interval
// later, keeping its cadence; but never already at `now`, so a loop that stalled or a
// host that idles rarely gets one tick per round instead of a burst of missed ones.
RunLoopClock::time_point NextTimerDue(RunLoopClock::time_point due, RunLoopClock::duration interval,
                                      RunLoopClock::time_point now);

class PollRunLoop : public CountedRunLoop {
public:
    PollRunLoop(const PollRunLoop&) = delete;
    PollRunLoop& operator=(const PollRunLoop&) = delete;

    // IRunLoop [any thread]. A timer interval of 0 ms ticks every millisecond at
    // most. Unregistering a handler that is not registered answers kResultFalse.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) final;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) final;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) final;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) final;

protected:
    PollRunLoop() = default;
    // Releases the handlers still registered.
    ~PollRunLoop();

    // [any thread] The time the next timer is due, or `limit` if that comes first or
    // no timer runs.
    RunLoopClock::time_point NextDue(RunLoopClock::time_point limit);

    // [ui, the dispatching thread] One round: waits at most `timeoutMs` (0: not at all) for a
    // registered descriptor, or `wakeFd` unless it is negative, to become ready; calls
    // Woken when `wakeFd` was, then the handlers of the ready descriptors, then those
    // of the timers due.
    void DispatchRound(int timeoutMs, int wakeFd = -1);

private:
    struct FdEntry {
        uint64_t serial;
        Steinberg::Linux::IEventHandler* handler;  // one reference held
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry {
        uint64_t serial;
        Steinberg::Linux::ITimerHandler* handler;  // one reference held
        RunLoopClock::duration interval;
        RunLoopClock::time_point due;
    };

    // [any thread] After every change of the registrations, outside the lock: a loop
    // that waits in poll looks again.
    virtual void RegistrationsChanged() {}
    // [ui, the dispatching thread] Once `wakeFd` was found ready, before any handler runs.
    virtual void Woken() {}
    // [ui, the dispatching thread] Asked before every handler call: a loop told to quit
    // calls no more handlers in this round.
    virtual bool Stopping() const { return false; }

    // [any thread] Registration of a handler with either list: Add holds a reference to
    // `handler` and appends the entry `make` builds from the next serial; Remove takes
    // out every entry of `handler` (kResultFalse when it had none).
    template <typename Entry, typename Handler, typename MakeEntry>
    Steinberg::tresult Add(std::vector<Entry>& entries, Handler* handler, MakeEntry make);
    template <typename Entry, typename Handler>
    Steinberg::tresult Remove(std::vector<Entry>& entries, Handler* handler);

    void DispatchDescriptors(const std::vector<pollfd>& polled, std::size_t first,
                             const std::vector<uint64_t>& serials);
    void DispatchTimers();

    std::mutex mutex_;
    std::vector<FdEntry> fds_;
    std::vector<TimerEntry> timers_;
    uint64_t nextSerial_ = 1;
};

}  // namespace cranzel::platform
