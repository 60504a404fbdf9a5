// UI-thread timers on Windows: the framework's timer registry, ticking through
// window-less system timers.
//
// StartTimer calls SetTimer without a window, so the system calls TimerProc from the
// message loop of the thread that started the timer (the host's UI thread, which
// constructs the plug-in), about every interval. Every running timer of the process
// is in one registry, in order of creation, guarded by one critical section (which
// the owning thread may enter again). A tick enters it, finds the first timer with
// the tick's identifier that the ticking thread started, and runs that timer's
// callback inside it. (The system keeps window-less timer identifiers apart per
// thread only, so two threads' timers may share one; matching the identifier alone
// would run one instance's callback on another instance's thread.) A timer being
// started or cancelled on another thread waits for a running tick to end, a callback
// may cancel timers, its own included, and a tick that arrives after the cancel finds
// nothing.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "framework/timer.h"

namespace cranzel {
namespace {

class Timer_impl;

// Lives for the whole process and is never destroyed: a host may release plug-in
// instances (and so destroy timers) while static objects are being destroyed at exit.
struct Registry {
    Registry() { InitializeCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    std::vector<Timer_impl*> timers;  // running timers, in order of creation
};

Registry& TheRegistry() {
    alignas(Registry) static unsigned char storage[sizeof(Registry)];
    static Registry* registry = ::new (storage) Registry();
    return *registry;
}

class RegistryLock {
public:
    explicit RegistryLock(Registry& registry) : registry_(registry) { EnterCriticalSection(&registry_.lock); }
    ~RegistryLock() { LeaveCriticalSection(&registry_.lock); }
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;

private:
    Registry& registry_;
};

void CALLBACK TimerProc(HWND, UINT, UINT_PTR identifier, DWORD);

class Timer_impl final : public Timer {
public:
    Timer_impl(TimerCallback callback, int intervalMs) : callback_(std::move(callback)), intervalMs_(intervalMs) {}

    ~Timer_impl() override {
        Cancel();
        // callback_ is destroyed after this, outside the registry: no tick can reach it.
    }

    // [ui, the creating thread] Starts the system timer and enters the registry; a timer the
    // system refuses stays out of it and never ticks.
    void Start() {
        const UINT interval = static_cast<UINT>(std::max(intervalMs_, 1));
        const UINT_PTR identifier = SetTimer(nullptr, 0, interval, TimerProc);
        if (identifier == 0) return;
        Registry& registry = TheRegistry();
        RegistryLock lock(registry);
        identifier_ = identifier;
        thread_ = GetCurrentThreadId();
        registry.timers.push_back(this);
    }

    void Cancel() override {
        Registry& registry = TheRegistry();
        RegistryLock lock(registry);
        if (identifier_ == 0) return;
        KillTimer(nullptr, identifier_);
        std::erase(registry.timers, this);
        // The registry is never destroyed, not even when a host unloads the module:
        // with no timer left it keeps no memory that nobody could give back.
        if (registry.timers.empty()) std::vector<Timer_impl*>().swap(registry.timers);
        identifier_ = 0;
    }

    // [any thread, registry lock held]
    void Tick() { callback_(*this); }
    // [any thread, registry lock held] Whether a tick of `identifier` on `thread` is this timer's.
    bool Owns(UINT_PTR identifier, DWORD thread) const noexcept {
        return identifier_ != 0 && identifier_ == identifier && thread_ == thread;
    }

private:
    UINT_PTR identifier_ = 0;  // the system's identifier; 0 while not running; guarded by the registry lock
    DWORD thread_ = 0;         // the thread that started it, whose message loop ticks it
    TimerCallback callback_;
    int32_t intervalMs_;
};

void CALLBACK TimerProc(HWND, UINT, UINT_PTR identifier, DWORD) {
    Registry& registry = TheRegistry();
    RegistryLock lock(registry);
    const DWORD thread = GetCurrentThreadId();
    const auto it = std::find_if(registry.timers.begin(), registry.timers.end(),
                                 [&](const Timer_impl* t) { return t->Owns(identifier, thread); });
    if (it != registry.timers.end()) (*it)->Tick();
}

}  // namespace

std::unique_ptr<Timer> StartTimer(TimerCallback callback, int intervalMs) {
    auto timer = std::make_unique<Timer_impl>(std::move(callback), intervalMs);
    timer->Start();
    return timer;
}

}  // namespace cranzel
