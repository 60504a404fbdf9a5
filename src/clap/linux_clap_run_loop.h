#pragma once
// ClapRunLoop: the module's Steinberg::Linux::IRunLoop over its CLAP hosts' main
// threads (see clap/clap_platform_host.h for what it does; this is how).
//
// Each registration is an entry holding one reference on its handler. It is bound to
// the driver's host when it can be: a timer to a host timer of its own interval, a
// descriptor to the host's descriptor support. What cannot be bound is served by the
// loop itself, round by round (ServeUnbound): a descriptor that is readable, a timer
// past its time. The rounds come from a host timer of kClapDescriptorPollMs while
// the driver has timer support (only descriptors are ever unbound then), else from
// main-thread callbacks that a waker thread of the loop's asks the first host for
// whenever something is due.
//
// Registrations may come from any thread (a host may create instances anywhere); a
// host is called only on its main thread, so one made elsewhere waits, unbound, for
// the next main-thread callback, which the loop asks for. Handlers run on the main
// thread, outside the loop's lock, and may register and unregister handlers while
// they run: an entry has a serial number of its own, and a round checks, call by
// call, that the entry it is about to serve still exists.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "clap/clap_host.h"
#include "platform/linux_counted_run_loop.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::clap_platform {

class ClapRunLoop final : public platform::CountedRunLoop {
public:
    using Clock = std::chrono::steady_clock;

    ClapRunLoop() = default;
    ~ClapRunLoop();
    ClapRunLoop(const ClapRunLoop&) = delete;
    ClapRunLoop& operator=(const ClapRunLoop&) = delete;

    // [ui] An instance's host joins, or leaves (what was bound to it moves to
    // the next driver). The host must stay reachable until it left.
    void Join(const void* owner, const ClapHost& host);
    void Leave(const void* owner);
    // [ui] The callbacks of `owner`'s host; only the driver's count.
    void OnHostTimer(const void* owner, clap_id timerId);
    void OnHostFd(const void* owner, int fd);
    void OnMainThread(const void* owner);

    // IRunLoop [any thread]. An interval of 0 ms ticks as often as the host allows.
    Steinberg::tresult PLUGIN_API registerEventHandler(Steinberg::Linux::IEventHandler* handler,
                                                       Steinberg::Linux::FileDescriptor fd) override;
    Steinberg::tresult PLUGIN_API unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API registerTimer(Steinberg::Linux::ITimerHandler* handler,
                                                Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    // [any thread] For tests: registrations now, and how many are bound to a host.
    std::size_t EntryCount();
    std::size_t BoundCount();

private:
    struct Driver {
        const void* owner;
        ClapHost host;
    };
    struct Entry {
        uint64_t serial;
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> fdHandler;     // a descriptor's, or null
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> timerHandler;  // a timer's, or null
        int fd = -1;
        uint32_t intervalMs = 0;
        Clock::time_point due;             // an unbound timer's next tick
        std::optional<clap_id> hostTimer;  // bound: the host timer's ID
        bool hostFd = false;               // bound: the host watches the descriptor
    };
    // A handler call collected under the lock, made outside it.
    struct Call {
        uint64_t serial;
        Steinberg::IPtr<Steinberg::Linux::IEventHandler> fdHandler;
        Steinberg::IPtr<Steinberg::Linux::ITimerHandler> timerHandler;
        int fd;
    };

    // [any thread, lock held] The driver: the first host with timer support, else the first one.
    const Driver* CurrentDriver() const;
    // [ui, lock held] Binds or unbinds with the driver's host.
    void Bind(Entry& entry);
    void Unbind(Entry& entry);
    // [ui, lock held] Every entry to the driver (after it changed), and the
    // poll timer or the waker as the unbound entries need.
    void BindAll();
    void UnbindAll();
    void UpdateServing();
    // [any thread, lock held] Whether this call may reach the hosts (their main thread).
    bool OnHostThread() const;
    // [any thread] Registration, and removal of every entry of a handler.
    template <typename Handler>
    Steinberg::tresult Add(Handler* handler, int fd, uint32_t intervalMs);
    template <typename Handler>
    Steinberg::tresult Remove(Handler* handler);
    // [ui] One round for the unbound entries; the handlers of `calls`.
    void ServeUnbound();
    void Run(std::vector<Call>& calls);
    // The waker thread: asks the first host for a callback whenever an unbound entry is
    // due, then waits until that callback has served it.
    void Wake();
    void StopWaker(std::unique_lock<std::mutex>& lock);
    // [any thread, lock held] The waker looks again at once.
    void Nudge();

    std::mutex mutex_;
    std::vector<Driver> drivers_;
    std::vector<Entry> entries_;
    std::vector<clap_id> staleHostTimers_;  // unbound away from the main thread: unregister later
    std::vector<int> staleHostFds_;
    uint64_t nextSerial_ = 1;
    const void* boundOwner_ = nullptr;  // whose host the bound entries are bound to
    std::optional<clap_id> pollTimer_;
    std::thread waker_;
    int wakeFd_ = -1;  // written to wake the waker out of poll
    std::condition_variable wakerSignal_;
    bool wakerStop_ = false;
    bool callbackPending_ = false;
};

// [any thread] The module's loop.
ClapRunLoop& TheClapRunLoop();

}  // namespace cranzel::clap_platform
