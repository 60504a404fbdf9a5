// UI-thread timers on Linux: the framework's timer registry, ticking through the
// host's run loop.
//
// Every running timer of the process is in one registry, in order of creation,
// guarded by one recursive lock. Each timer has an identifier of its own (0 while it
// does not run) and a run-loop handler that knows nothing but that identifier: a tick
// enters the lock, looks the identifier up and runs the timer's callback inside the
// lock. So a tick that the run loop delivers after the timer was cancelled (from
// another thread, while the loop had already picked the handler) finds nothing, and
// a timer being cancelled or destroyed on another thread waits for its running tick
// to end. A callback may cancel timers, its own included: the lock is re-entrant.
//
// The run loop is the one the binding offers (platform/linux_run_loop.h). Timers started
// before any is known wait in the registry; the first offer registers them all. The
// registry keeps its run-loop reference as long as at least one timer is in it and
// drops it with the last cancel. Every call into the run loop is made under the lock,
// so registration and unregistration never overlap a tick of ours, and a host loop
// sees at most one of our calls at a time.

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "platform/timer.h"
#include "platform/linux_run_loop.h"
#include "platform/linux_run_loop_handler.h"

namespace cranzel {
namespace {
using platform::RunLoopHandler;
using Steinberg::IPtr;
using Steinberg::Linux::IRunLoop;
using Steinberg::Linux::ITimerHandler;

class Timer_impl;

// The registry lives for the whole process and is never destroyed: a host may
// release plug-in instances (and so destroy timers) while static objects are being
// destroyed at exit, and the run loop it holds may already be gone by then.
struct Registry {
    std::recursive_mutex mutex;
    std::vector<Timer_impl*> timers;  // running timers, in order of creation
    IPtr<IRunLoop> runLoop;
    uintptr_t lastIdentifier = 0;
};

Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = ::new (storage) Registry();
    return *registry;
}

void TimerProc(uintptr_t identifier);

// What the run loop holds: reference counted as the host expects, and deliberately
// not pointing at the timer, which may be gone when a late tick arrives.
class TickHandler final : public RunLoopHandler<ITimerHandler> {
public:
    explicit TickHandler(uintptr_t identifier) : identifier_(identifier) {}

    void PLUGIN_API onTimer() override { TimerProc(identifier_); }

private:
    ~TickHandler() override = default;
    const uintptr_t identifier_;
};

class Timer_impl final : public Timer {
public:
    Timer_impl(TimerCallback callback, int intervalMs) : callback_(std::move(callback)), intervalMs_(intervalMs) {}

    ~Timer_impl() override {
        Cancel();
        // callback_ is destroyed after this, outside the registry: no tick can reach it.
    }

    // [any thread, registry lock held] Enters the registry and, when a run loop is known,
    // registers the handler with it. False when the run loop refused the timer.
    bool Start(Registry& registry) {
        identifier_ = ++registry.lastIdentifier;
        handler_ = Steinberg::owned(new TickHandler(identifier_));
        registry.timers.push_back(this);
        if (registry.runLoop && !Attach(*registry.runLoop)) {
            Leave(registry);
            return false;
        }
        return true;
    }

    // [any thread, registry lock held] Registers with a run loop that has just become known.
    bool Attach(IRunLoop& runLoop) {
        const auto interval = static_cast<Steinberg::Linux::TimerInterval>(std::max(intervalMs_, 1));
        attached_ = runLoop.registerTimer(handler_, interval) == Steinberg::kResultOk;
        return attached_;
    }

    void Cancel() override {
        Registry& registry = TheRegistry();
        IPtr<IRunLoop> released;
        {
            std::lock_guard lock(registry.mutex);
            if (identifier_ == 0) return;
            Leave(registry);
            if (registry.timers.empty()) {
                released = std::move(registry.runLoop);
                // The registry itself is never destroyed, so its list gives its storage back
                // here: a host that unloads the module must not lose memory with it.
                std::vector<Timer_impl*>().swap(registry.timers);
            }
        }
        // The last timer is gone: the run loop's reference goes with it, outside the
        // lock, since a host may do anything in its release.
    }

    // [any thread, registry lock held]
    void Tick() { callback_(*this); }
    uintptr_t Identifier() const noexcept { return identifier_; }

    // [any thread, registry lock held] Leaves the registry and the run loop; identifier becomes 0.
    void Leave(Registry& registry) {
        if (attached_ && registry.runLoop) registry.runLoop->unregisterTimer(handler_);
        attached_ = false;
        std::erase(registry.timers, this);
        // The registry is never destroyed, not even when a host unloads the module:
        // with no timer left it keeps no memory that nobody could give back.
        if (registry.timers.empty()) std::vector<Timer_impl*>().swap(registry.timers);
        identifier_ = 0;
    }

private:
    uintptr_t identifier_ = 0;  // 0 while not running; guarded by the registry lock
    TimerCallback callback_;
    int32_t intervalMs_;
    IPtr<TickHandler> handler_;
    bool attached_ = false;  // registered with the registry's run loop
};

void TimerProc(uintptr_t identifier) {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    const auto it = std::find_if(registry.timers.begin(), registry.timers.end(),
                                 [&](const Timer_impl* t) { return t->Identifier() == identifier; });
    if (it != registry.timers.end()) (*it)->Tick();
}
}  // namespace

std::unique_ptr<Timer> StartTimer(TimerCallback callback, int intervalMs) {
    auto timer = std::make_unique<Timer_impl>(std::move(callback), intervalMs);
    Registry& registry = TheRegistry();
    IPtr<IRunLoop> released;
    {
        std::lock_guard lock(registry.mutex);
        if (!timer->Start(registry) && registry.timers.empty()) released = std::move(registry.runLoop);
    }
    return timer;
}

namespace platform {

void OfferHostRunLoop(IRunLoop* runLoop) {
    if (!runLoop) return;
    Registry& registry = TheRegistry();
    IPtr<IRunLoop> released;
    std::lock_guard lock(registry.mutex);
    // Nothing to tick, nothing kept: a reference held without a timer would keep the
    // host's loop alive for no one.
    if (registry.runLoop || registry.timers.empty()) return;
    registry.runLoop = runLoop;
    // Timers the loop refuses never tick, as if their start had failed.
    std::vector<Timer_impl*> refused;
    for (Timer_impl* timer : registry.timers)
        if (!timer->Attach(*runLoop)) refused.push_back(timer);
    for (Timer_impl* timer : refused) timer->Leave(registry);
    if (registry.timers.empty()) released = std::move(registry.runLoop);
}

IPtr<IRunLoop> HostRunLoop() {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.runLoop;
}

}  // namespace platform
}  // namespace cranzel
