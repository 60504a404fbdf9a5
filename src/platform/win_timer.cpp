// UI-thread timers on Windows: the framework's timer registry, ticking through
// system timers.
//
// StartTimer gives each timer a message-only window of its own, made on the thread
// that starts the timer (the host's UI thread, which constructs the plug-in), and
// sets the system timer on that window, so the system calls TimerProc from that
// thread's message loop about every interval. The window is what lets any thread
// end the timer: KillTimer on a window works from every thread of the process,
// whereas a window-less timer can be killed only by the thread that set it (a host
// releasing an instance off its UI thread would leave it ticking into a module that
// may be unloaded). The window's procedure is the system's own, so a window left
// behind for its thread to close never calls into this module.
//
// Every running timer of the process is in one registry, in order of creation,
// guarded by one critical section (which the owning thread may enter again). A tick
// enters it, finds the timer of the tick's window and runs that timer's callback
// inside it. A timer being started or cancelled on another thread waits for a
// running tick to end, a callback may cancel timers, its own included, and a tick
// that arrives after the cancel finds nothing.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "platform/timer.h"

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

void CALLBACK TimerProc(HWND window, UINT, UINT_PTR, DWORD);

// The one timer of each timer window.
constexpr UINT_PTR kTimerId = 1;

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&TimerProc), &module);
    return module;
}

// The class of the timer windows, registered once per loaded module. Its procedure
// is DefWindowProcW: it closes a window on WM_CLOSE and never calls into the module.
const wchar_t* TimerWindowClass() {
    static constexpr wchar_t kName[] = L"CranzelTimerWindow";
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = ThisModule();
        windowClass.lpszClassName = kName;
        // Still registered from an earlier load of the module at the same address.
        return RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    return registered ? kName : nullptr;
}

class Timer_impl final : public Timer {
public:
    Timer_impl(TimerCallback callback, int intervalMs) : callback_(std::move(callback)), intervalMs_(intervalMs) {}

    ~Timer_impl() override {
        Cancel();
        // callback_ is destroyed after this, outside the registry: no tick can reach it.
    }

    // [ui, the creating thread] Makes the timer's window, starts the system timer on it
    // and enters the registry; a timer the system refuses stays out of it and never ticks.
    void Start() {
        const wchar_t* windowClass = TimerWindowClass();
        if (!windowClass) return;
        HWND window = CreateWindowExW(0, windowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ThisModule(), nullptr);
        if (!window) return;
        const UINT interval = static_cast<UINT>(std::max(intervalMs_, 1));
        if (SetTimer(window, kTimerId, interval, TimerProc) == 0) {
            DestroyWindow(window);
            return;
        }
        Registry& registry = TheRegistry();
        RegistryLock lock(registry);
        window_ = window;
        thread_ = GetCurrentThreadId();
        registry.timers.push_back(this);
    }

    void Cancel() override {
        Registry& registry = TheRegistry();
        RegistryLock lock(registry);
        if (!window_) return;
        KillTimer(window_, kTimerId);
        // Only the window's own thread may destroy it; any other asks that thread to
        // close it (destroying it would also end a timer the kill had missed).
        if (GetCurrentThreadId() == thread_)
            DestroyWindow(window_);
        else
            PostMessageW(window_, WM_CLOSE, 0, 0);
        std::erase(registry.timers, this);
        // The registry is never destroyed, not even when a host unloads the module:
        // with no timer left it keeps no memory that nobody could give back.
        if (registry.timers.empty()) std::vector<Timer_impl*>().swap(registry.timers);
        window_ = nullptr;
    }

    // [any thread, registry lock held]
    void Tick() { callback_(*this); }
    // [any thread, registry lock held] Whether a tick on `window` is this timer's.
    bool Owns(HWND window) const noexcept { return window_ != nullptr && window_ == window; }

private:
    HWND window_ = nullptr;  // the timer's window; null while not running; guarded by the registry lock
    DWORD thread_ = 0;       // the thread that started it and owns the window, whose message loop ticks it
    TimerCallback callback_;
    int32_t intervalMs_;
};

void CALLBACK TimerProc(HWND window, UINT, UINT_PTR, DWORD) {
    Registry& registry = TheRegistry();
    RegistryLock lock(registry);
    const auto it = std::find_if(registry.timers.begin(), registry.timers.end(),
                                 [&](const Timer_impl* t) { return t->Owns(window); });
    if (it != registry.timers.end()) (*it)->Tick();
}

}  // namespace

std::unique_ptr<Timer> StartTimer(TimerCallback callback, int intervalMs) {
    auto timer = std::make_unique<Timer_impl>(std::move(callback), intervalMs);
    timer->Start();
    return timer;
}

}  // namespace cranzel
