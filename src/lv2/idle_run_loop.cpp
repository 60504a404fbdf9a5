#include "lv2/idle_run_loop.h"

#include <poll.h>

#include <algorithm>

#include "platform/linux_run_loop.h"

namespace cranzel {
namespace {
using Steinberg::kInvalidArgument;
using Steinberg::kNoInterface;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::Linux::FileDescriptor;
using Steinberg::Linux::IEventHandler;
using Steinberg::Linux::ITimerHandler;
using Steinberg::Linux::TimerInterval;
}  // namespace

Lv2IdleRunLoop::~Lv2IdleRunLoop() {
    for (FdEntry& entry : fds_) entry.handler->release();
    for (TimerEntry& entry : timers_) entry.handler->release();
}

tresult PLUGIN_API Lv2IdleRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    if (!handler || fd < 0) return kInvalidArgument;
    std::lock_guard lock(mutex_);
    handler->addRef();
    fds_.push_back({nextSerial_++, handler, fd});
    return kResultOk;
}

tresult PLUGIN_API Lv2IdleRunLoop::unregisterEventHandler(IEventHandler* handler) {
    if (!handler) return kInvalidArgument;
    std::vector<IEventHandler*> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = fds_.begin(); it != fds_.end();) {
            if (it->handler == handler) {
                gone.push_back(it->handler);
                it = fds_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Released outside the lock: a handler's destructor may unregister others.
    for (IEventHandler* h : gone) h->release();
    return kResultOk;
}

tresult PLUGIN_API Lv2IdleRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler || milliseconds == 0) return kInvalidArgument;
    std::lock_guard lock(mutex_);
    handler->addRef();
    const auto interval = std::chrono::milliseconds(milliseconds);
    timers_.push_back({nextSerial_++, handler, interval, Clock::now() + interval});
    return kResultOk;
}

tresult PLUGIN_API Lv2IdleRunLoop::unregisterTimer(ITimerHandler* handler) {
    if (!handler) return kInvalidArgument;
    std::vector<ITimerHandler*> gone;
    {
        std::lock_guard lock(mutex_);
        for (auto it = timers_.begin(); it != timers_.end();) {
            if (it->handler == handler) {
                gone.push_back(it->handler);
                it = timers_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (ITimerHandler* h : gone) h->release();
    return kResultOk;
}

tresult PLUGIN_API Lv2IdleRunLoop::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop_iid) ||
        Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid)) {
        addRef();
        *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

Steinberg::uint32 PLUGIN_API Lv2IdleRunLoop::addRef() { return ++references_ + 1; }

Steinberg::uint32 PLUGIN_API Lv2IdleRunLoop::release() { return --references_ + 1; }

bool Lv2IdleRunLoop::FdRegistered(uint64_t serial) {
    std::lock_guard lock(mutex_);
    return std::any_of(fds_.begin(), fds_.end(), [serial](const FdEntry& e) { return e.serial == serial; });
}

ITimerHandler* Lv2IdleRunLoop::TakeDueTimer(uint64_t serial, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (TimerEntry& entry : timers_) {
        if (entry.serial != serial) continue;
        if (entry.due > now) return nullptr;
        // A host that idles rarely gets one tick per call, not a burst of missed ones.
        entry.due = std::max(entry.due + entry.interval, now);
        entry.handler->addRef();
        return entry.handler;
    }
    return nullptr;
}

void Lv2IdleRunLoop::Dispatch() {
    std::vector<pollfd> polled;
    std::vector<uint64_t> fdSerials;
    std::vector<IEventHandler*> fdHandlers;
    std::vector<uint64_t> timerSerials;
    {
        std::lock_guard lock(mutex_);
        for (const FdEntry& entry : fds_) {
            polled.push_back({entry.fd, POLLIN, 0});
            fdSerials.push_back(entry.serial);
            entry.handler->addRef();
            fdHandlers.push_back(entry.handler);
        }
        for (const TimerEntry& entry : timers_) timerSerials.push_back(entry.serial);
    }
    if (!polled.empty() && ::poll(polled.data(), polled.size(), 0) > 0) {
        for (std::size_t i = 0; i < polled.size(); ++i) {
            // A hang-up or an error reads as readable: the handler's read sees the end.
            if (polled[i].revents != 0 && FdRegistered(fdSerials[i])) fdHandlers[i]->onFDIsSet(polled[i].fd);
        }
    }
    for (IEventHandler* handler : fdHandlers) handler->release();

    const Clock::time_point now = Clock::now();
    for (const uint64_t serial : timerSerials) {
        if (ITimerHandler* handler = TakeDueTimer(serial, now)) {
            handler->onTimer();
            handler->release();
        }
    }
}

Lv2IdleRunLoop& Lv2UiRunLoop() {
    static Lv2IdleRunLoop loop;
    platform::OfferHostRunLoop(&loop);
    return loop;
}

}  // namespace cranzel
