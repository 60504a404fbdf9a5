#include "linux_event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <vector>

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
using Clock = std::chrono::steady_clock;

// Every registration gets a serial number of its own, so that a dispatch that
// collected its work under the lock can tell, handler call by handler call, whether
// the registration it is about to serve still exists: handlers unregister
// themselves and each other while being dispatched.
struct FdEntry {
    uint64_t serial;
    IEventHandler* handler;  // one reference held by the loop
    FileDescriptor fd;
};

struct TimerEntry {
    uint64_t serial;
    ITimerHandler* handler;  // one reference held by the loop
    Clock::duration interval;
    Clock::time_point due;
};

// Owns the reference taken under the lock for the duration of a handler call, so
// that a handler which is unregistered (and released by the loop) during its own
// call, or from another thread meanwhile, stays alive until the call returns.
template <typename Handler>
class CallGuard {
public:
    explicit CallGuard(Handler* adopted) : handler_(adopted) {}
    ~CallGuard() { handler_->release(); }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;
    Handler* operator->() const { return handler_; }

private:
    Handler* handler_;
};
}  // namespace

struct EventLoop::Impl {
    std::mutex mutex;
    std::vector<FdEntry> fdEntries;
    std::vector<TimerEntry> timerEntries;
    uint64_t nextSerial = 1;
    int wakeFd = -1;
    std::atomic<bool> quitRequested{false};
    std::atomic<Steinberg::uint32> references{0};

    // [any thread] Interrupts a poll in progress, so that new registrations and Quit
    // take effect at once.
    void Wake() const {
        const uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    void DrainWake() const {
        uint64_t count = 0;
        while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {}
    }

    // [loop thread] One round: wait for a descriptor or the next timer (at most
    // until `limit`), then call every handler that is ready.
    void DispatchOnce(Clock::time_point limit);
    void DispatchDescriptors(const std::vector<pollfd>& polled, const std::vector<uint64_t>& serials);
    void DispatchTimers();
};

void EventLoop::Impl::DispatchOnce(Clock::time_point limit) {
    std::vector<pollfd> polled;
    std::vector<uint64_t> serials;
    Clock::time_point wakeAt = limit;
    {
        std::lock_guard lock(mutex);
        polled.reserve(fdEntries.size() + 1);
        serials.reserve(fdEntries.size());
        polled.push_back({wakeFd, POLLIN, 0});
        for (const FdEntry& entry : fdEntries) {
            polled.push_back({entry.fd, POLLIN, 0});
            serials.push_back(entry.serial);
        }
        for (const TimerEntry& entry : timerEntries) wakeAt = std::min(wakeAt, entry.due);
    }

    const auto now = Clock::now();
    int timeoutMs = 0;
    if (wakeAt > now) {
        // Round up: waking a little late is harmless, waking early only spins.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - now).count();
        timeoutMs = static_cast<int>(std::min<decltype(wait)>(wait, 60'000));
    }
    const int ready = ::poll(polled.data(), polled.size(), timeoutMs);
    if (ready > 0) {
        if (polled[0].revents & POLLIN) DrainWake();
        DispatchDescriptors(polled, serials);
    }
    DispatchTimers();
}

void EventLoop::Impl::DispatchDescriptors(const std::vector<pollfd>& polled, const std::vector<uint64_t>& serials) {
    for (std::size_t i = 0; i < serials.size(); ++i) {
        const pollfd& p = polled[i + 1];
        // A hang-up or error is reported as readable: the handler's read sees the end
        // or the error and can unregister.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) continue;
        if (quitRequested.load(std::memory_order_acquire)) return;
        IEventHandler* handler = nullptr;
        {
            std::lock_guard lock(mutex);
            const auto it = std::find_if(fdEntries.begin(), fdEntries.end(),
                                         [&](const FdEntry& e) { return e.serial == serials[i]; });
            if (it == fdEntries.end()) continue;  // unregistered by an earlier handler of this round
            handler = it->handler;
            handler->addRef();
        }
        CallGuard<IEventHandler> guard(handler);
        guard->onFDIsSet(p.fd);
    }
}

void EventLoop::Impl::DispatchTimers() {
    std::vector<uint64_t> due;
    {
        std::lock_guard lock(mutex);
        const auto now = Clock::now();
        for (const TimerEntry& entry : timerEntries)
            if (entry.due <= now) due.push_back(entry.serial);
    }
    for (const uint64_t serial : due) {
        if (quitRequested.load(std::memory_order_acquire)) return;
        ITimerHandler* handler = nullptr;
        {
            std::lock_guard lock(mutex);
            const auto it = std::find_if(timerEntries.begin(), timerEntries.end(),
                                         [&](const TimerEntry& e) { return e.serial == serial; });
            if (it == timerEntries.end()) continue;
            const auto now = Clock::now();
            // Keep the cadence, but never fire a burst to catch up after a stall.
            it->due += it->interval;
            if (it->due <= now) it->due = now + it->interval;
            handler = it->handler;
            handler->addRef();
        }
        CallGuard<ITimerHandler> guard(handler);
        guard->onTimer();
    }
}

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) { impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK); }

EventLoop::~EventLoop() {
    std::vector<FdEntry> fds;
    std::vector<TimerEntry> timers;
    {
        std::lock_guard lock(impl_->mutex);
        fds.swap(impl_->fdEntries);
        timers.swap(impl_->timerEntries);
    }
    for (const FdEntry& entry : fds) entry.handler->release();
    for (const TimerEntry& entry : timers) entry.handler->release();
    if (impl_->wakeFd >= 0) ::close(impl_->wakeFd);
}

tresult PLUGIN_API EventLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    handler->addRef();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->fdEntries.push_back({impl_->nextSerial++, handler, fd});
    }
    impl_->Wake();
    return kResultOk;
}

tresult PLUGIN_API EventLoop::unregisterEventHandler(IEventHandler* handler) {
    if (!handler) return kInvalidArgument;
    std::vector<IEventHandler*> removed;
    {
        std::lock_guard lock(impl_->mutex);
        auto& entries = impl_->fdEntries;
        for (const FdEntry& entry : entries)
            if (entry.handler == handler) removed.push_back(entry.handler);
        std::erase_if(entries, [&](const FdEntry& e) { return e.handler == handler; });
    }
    // Released outside the lock: the last release may destroy the handler, and its
    // destructor may talk to the loop again.
    for (IEventHandler* h : removed) h->release();
    impl_->Wake();
    return removed.empty() ? kResultFalse : kResultOk;
}

tresult PLUGIN_API EventLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler) return kInvalidArgument;
    const auto interval = std::chrono::milliseconds(std::max<TimerInterval>(milliseconds, 1));
    handler->addRef();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->timerEntries.push_back({impl_->nextSerial++, handler, interval, Clock::now() + interval});
    }
    impl_->Wake();
    return kResultOk;
}

tresult PLUGIN_API EventLoop::unregisterTimer(ITimerHandler* handler) {
    if (!handler) return kInvalidArgument;
    std::vector<ITimerHandler*> removed;
    {
        std::lock_guard lock(impl_->mutex);
        auto& entries = impl_->timerEntries;
        for (const TimerEntry& entry : entries)
            if (entry.handler == handler) removed.push_back(entry.handler);
        std::erase_if(entries, [&](const TimerEntry& e) { return e.handler == handler; });
    }
    for (ITimerHandler* h : removed) h->release();
    impl_->Wake();
    return removed.empty() ? kResultFalse : kResultOk;
}

tresult PLUGIN_API EventLoop::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    // The inline identifiers, not the FUID objects: no SDK source defines the Linux
    // interfaces' FUIDs, and the module must not depend on who else might.
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop_iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid)) {
        addRef();
        *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

Steinberg::uint32 PLUGIN_API EventLoop::addRef() { return ++impl_->references + 1; }

Steinberg::uint32 PLUGIN_API EventLoop::release() { return --impl_->references + 1; }

Steinberg::uint32 EventLoop::ReferenceCount() const { return impl_->references.load(); }

void EventLoop::Run() {
    while (!impl_->quitRequested.load(std::memory_order_acquire)) impl_->DispatchOnce(Clock::time_point::max());
    impl_->quitRequested.store(false, std::memory_order_release);
}

void EventLoop::RunFor(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    while (!impl_->quitRequested.load(std::memory_order_acquire) && Clock::now() < end) impl_->DispatchOnce(end);
    impl_->quitRequested.store(false, std::memory_order_release);
}

bool EventLoop::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto end = Clock::now() + timeout;
    bool finished = done();
    while (!finished && !impl_->quitRequested.load(std::memory_order_acquire) && Clock::now() < end) {
        impl_->DispatchOnce(end);
        finished = done();
    }
    impl_->quitRequested.store(false, std::memory_order_release);
    return finished;
}

void EventLoop::Quit() {
    impl_->quitRequested.store(true, std::memory_order_release);
    impl_->Wake();
}

}  // namespace cranzel::platform
