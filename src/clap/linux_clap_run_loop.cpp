/*
 * Keeps a list of registered handlers under one mutex and gets each called on a host's main
 * thread, through a host timer or watched descriptor where the host accepts one and otherwise
 * through polling. Join, Leave, Add and Remove change the lists, then Bind or Unbind talks to the
 * host and UpdateServing starts or ends the fallback, a poll timer or the waker thread. Host
 * callbacks collect Call records under the lock and pass them to Run, which calls the handlers
 * with the lock released. Work that comes up on the wrong thread is left as unbound entries or
 * stale IDs until OnMainThread settles it.
 */
#include "clap/linux_clap_run_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "clap/clap_platform_host.h"
#include "platform/linux_poll_run_loop.h"

namespace cranzel::clap_platform {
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

constexpr clap_posix_fd_flags_t kWatched = CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR;
// The waker looks again at least this often, whatever it waits for.
constexpr int kLongestWakerWaitMs = 1000;

// A timer entry can only gain hostTimer and a descriptor entry only hostFd, so one test covers
// both kinds.
bool IsUnbound(const auto& entry) { return !entry.hostTimer && !entry.hostFd; }

}  // namespace

ClapRunLoop& TheClapRunLoop() {
    // Never destroyed: the platform's timer registry may hold it until the process ends.
    alignas(ClapRunLoop) static unsigned char storage[sizeof(ClapRunLoop)];
    // The static pointer's initialiser runs once even when several threads make the first call
    // together; the raw storage has no destructor to run at exit.
    static ClapRunLoop* loop = ::new (storage) ClapRunLoop();
    return *loop;
}

// A joinable std::thread must not be destroyed, so the waker is joined before the members go.
ClapRunLoop::~ClapRunLoop() {
    std::unique_lock lock(mutex_);
    StopWaker(lock);
}

// ---- Hosts ------------------------------------------------------------------------------

const ClapRunLoop::Driver* ClapRunLoop::CurrentDriver() const {
    // Join order decides. With A (no timer support) and then B (timer support) the driver is B;
    // once B has left it is A again. The pointer leads into drivers_, so it holds only under the
    // lock and until that vector changes.
    for (const Driver& driver : drivers_)
        if (driver.host.timerSupport) return &driver;
    return drivers_.empty() ? nullptr : &drivers_.front();
}

// False when no host has joined, so callers then leave entries unbound.
bool ClapRunLoop::OnHostThread() const {
    const Driver* driver = CurrentDriver();
    return driver && driver->host.OnMainThread();
}

void ClapRunLoop::Join(const void* owner, const ClapHost& host) {
    std::unique_lock lock(mutex_);
    drivers_.push_back(Driver{owner, host});
    // The list is not empty here, so CurrentDriver is not null. A newcomer takes over when it is
    // the first host, or the first with timer support; otherwise the bindings stay where they are.
    if (CurrentDriver()->owner != boundOwner_) {
        UnbindAll();
        BindAll();
    }
    UpdateServing();
}

void ClapRunLoop::Leave(const void* owner) {
    std::unique_lock lock(mutex_);
    const bool wasBound = owner == boundOwner_;
    // UnbindAll looks the host up in drivers_ by boundOwner_, so it has to run before the erase
    // below.
    if (wasBound) UnbindAll();  // while that host can still be reached
    std::erase_if(drivers_, [owner](const Driver& d) { return d.owner == owner; });
    if (drivers_.empty()) {
        // The lock is released while the waker is joined, so entries_ is looked at only
        // afterwards. Entries still registered stay, unbound, for the next host that joins.
        StopWaker(lock);
        // The loop outlives every instance, and a host may unload the module then: it
        // keeps no memory of its own past the last one.
        if (entries_.empty()) {
            // Swapping with an empty temporary gives the memory back, where clear() would keep the
            // capacity.
            std::vector<Driver>().swap(drivers_);
            std::vector<Entry>().swap(entries_);
            std::vector<clap_id>().swap(staleHostTimers_);
            std::vector<int>().swap(staleHostFds_);
        }
        return;
    }
    // After the erase CurrentDriver names the successor, and the entries go to its host.
    if (wasBound) BindAll();
    UpdateServing();
}

// ---- Binding --------------------------------------------------------------------------

void ClapRunLoop::Bind(Entry& entry) {
    if (!IsUnbound(entry)) return;
    const Driver* driver = CurrentDriver();
    if (!driver) return;
    // Set even if the host then refuses the entry: the callbacks compare their owner with this to
    // tell the driver's host from the others.
    boundOwner_ = driver->owner;
    const ClapHost& host = driver->host;
    if (entry.timerHandler && host.timerSupport) {
        clap_id id = CLAP_INVALID_ID;
        // A host that reports success without giving an ID counts as refusing; the entry stays
        // unbound and is served by polling.
        if (host.timerSupport->register_timer(host.host, entry.intervalMs, &id) && id != CLAP_INVALID_ID)
            entry.hostTimer = id;
    } else if (entry.fdHandler && host.fdSupport) {
        // A descriptor is registered with the host once, however many handlers share it. With two
        // handlers on descriptor 7, the first entry registers it and the second merely sets
        // hostFd.
        const bool watched = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& other) {
            return &other != &entry && other.fdHandler && other.fd == entry.fd && other.hostFd;
        });
        entry.hostFd = watched || host.fdSupport->register_fd(host.host, entry.fd, kWatched);
    }
}

void ClapRunLoop::Unbind(Entry& entry) {
    if (IsUnbound(entry)) return;
    const auto bound =
        std::find_if(drivers_.begin(), drivers_.end(), [&](const Driver& d) { return d.owner == boundOwner_; });
    // Away from the main thread the host may not be called, so the ID or descriptor goes on a
    // stale list that OnMainThread or UnbindAll works off.
    const bool reachable = bound != drivers_.end() && OnHostThread();
    if (entry.hostTimer) {
        if (reachable)
            bound->host.timerSupport->unregister_timer(bound->host.host, *entry.hostTimer);
        else
            staleHostTimers_.push_back(*entry.hostTimer);
        entry.hostTimer.reset();
    }
    if (entry.hostFd) {
        entry.hostFd = false;
        // The counterpart of the sharing in Bind: the host stops watching when the last bound
        // entry for this descriptor goes.
        const bool stillWatched = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& other) {
            return &other != &entry && other.fdHandler && other.fd == entry.fd && other.hostFd;
        });
        if (stillWatched) return;
        if (reachable)
            bound->host.fdSupport->unregister_fd(bound->host.host, entry.fd);
        else
            staleHostFds_.push_back(entry.fd);
    }
    // If the loop serves this timer itself from now on, its next tick is one full interval away,
    // and at least 1 ms.
    entry.due = Clock::now() + std::chrono::milliseconds(std::max<uint32_t>(entry.intervalMs, 1));
}

void ClapRunLoop::BindAll() {
    // Elsewhere than on the main thread nothing is bound; OnMainThread calls this again.
    if (!OnHostThread()) return;
    for (Entry& entry : entries_) Bind(entry);
}

void ClapRunLoop::UnbindAll() {
    const auto bound =
        std::find_if(drivers_.begin(), drivers_.end(), [&](const Driver& d) { return d.owner == boundOwner_; });
    if (bound != drivers_.end() && OnHostThread()) {
        const ClapHost& host = bound->host;
        // Stale IDs came from this same host, so they must be returned before boundOwner_ moves to
        // another one.
        for (const clap_id id : staleHostTimers_) host.timerSupport->unregister_timer(host.host, id);
        for (const int fd : staleHostFds_) host.fdSupport->unregister_fd(host.host, fd);
        if (pollTimer_) host.timerSupport->unregister_timer(host.host, *pollTimer_);
        staleHostTimers_.clear();
        staleHostFds_.clear();
        for (Entry& entry : entries_) Unbind(entry);
    } else {
        // The host is gone or out of reach: what was bound to it is forgotten.
        staleHostTimers_.clear();
        staleHostFds_.clear();
        for (Entry& entry : entries_) {
            entry.hostTimer.reset();
            entry.hostFd = false;
        }
    }
    pollTimer_.reset();
    // Cleared last, since Unbind finds the host through it.
    boundOwner_ = nullptr;
}

void ClapRunLoop::UpdateServing() {
    const Driver* driver = CurrentDriver();
    const bool unbound = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) { return IsUnbound(e); });
    if (driver && driver->host.timerSupport) {
        if (!OnHostThread()) return;
        boundOwner_ = driver->owner;
        const ClapHost& host = driver->host;
        // One poll timer serves all the unbound entries together, so a readable descriptor waits
        // roughly kClapDescriptorPollMs at most before it is noticed. The timer ends with the last
        // unbound entry.
        if (unbound && !pollTimer_) {
            clap_id id = CLAP_INVALID_ID;
            if (host.timerSupport->register_timer(host.host, kClapDescriptorPollMs, &id) && id != CLAP_INVALID_ID)
                pollTimer_ = id;
        } else if (!unbound && pollTimer_) {
            host.timerSupport->unregister_timer(host.host, *pollTimer_);
            pollTimer_.reset();
        }
        return;
    }
    // No host with timer support: the waker asks for callbacks while anything is unbound.
    if (driver && unbound && !waker_.joinable()) {
        // The flags and the descriptor are set before the thread starts, and the thread first
        // waits for the mutex held here, so it sees them complete.
        wakerStop_ = false;
        callbackPending_ = false;
        wakeFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        waker_ = std::thread([this] { Wake(); });
    }
    Nudge();
}

void ClapRunLoop::Nudge() {
    // The waker sleeps in one of two places: the condition variable reaches it in wait_for, the
    // event descriptor in poll. A failed write does no harm, as a full counter is readable
    // already.
    wakerSignal_.notify_all();
    if (wakeFd_ < 0) return;
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeFd_, &one, sizeof one);
}

// ---- Registration -----------------------------------------------------------------------

template <typename Handler>
tresult ClapRunLoop::Add(Handler* handler, int fd, uint32_t intervalMs) {
    std::unique_lock lock(mutex_);
    Entry entry;
    entry.serial = nextSerial_++;
    if constexpr (std::is_same_v<Handler, IEventHandler>)
        entry.fdHandler = handler;
    else
        entry.timerHandler = handler;
    entry.fd = fd;
    entry.intervalMs = intervalMs;
    // The first tick comes a whole interval after registration, not at once.
    entry.due = Clock::now() + std::chrono::milliseconds(std::max<uint32_t>(intervalMs, 1));
    entries_.push_back(std::move(entry));
    // Without a host this does neither branch: the registration still succeeds and waits for a
    // Join.
    if (OnHostThread()) {
        Bind(entries_.back());
        UpdateServing();
    } else if (const Driver* driver = CurrentDriver()) {
        // Bound on the main thread, at the callback this asks for.
        driver->host.RequestCallback();
        Nudge();
    }
    return kResultOk;
}

template <typename Handler>
tresult ClapRunLoop::Remove(Handler* handler) {
    std::vector<Entry> removed;
    {
        std::unique_lock lock(mutex_);
        const auto isHandler = [handler](const Entry& e) {
            if constexpr (std::is_same_v<Handler, IEventHandler>)
                return e.fdHandler.get() == handler;
            else
                return e.timerHandler.get() == handler;
        };
        // A handler registered several times loses all its entries here. Unbind runs while the
        // entry is still in the list: of two entries on descriptor 7, the first leaves the host
        // watching for the second, and the second unregisters it.
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!isHandler(*it)) {
                ++it;
                continue;
            }
            Unbind(*it);
            removed.push_back(std::move(*it));
            it = entries_.erase(it);
        }
        // The poll timer may have lost its last entry. From another thread a callback is requested
        // only if something is left to unregister.
        if (OnHostThread())
            UpdateServing();
        else if (const Driver* driver = CurrentDriver();
                 driver && (!staleHostTimers_.empty() || !staleHostFds_.empty()))
            driver->host.RequestCallback();
    }
    // The handlers' last references go outside the lock: a destructor may come back.
    return removed.empty() ? kResultFalse : kResultOk;
}

tresult PLUGIN_API ClapRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd) {
    // A negative descriptor is refused; -1 is what timer entries carry.
    if (!handler || fd < 0) return kInvalidArgument;
    return Add(handler, fd, 0);
}

tresult PLUGIN_API ClapRunLoop::unregisterEventHandler(IEventHandler* handler) {
    if (!handler) return kInvalidArgument;
    return Remove(handler);
}

tresult PLUGIN_API ClapRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds) {
    if (!handler) return kInvalidArgument;
    // Brings the interval into the 32 bits a host timer takes: 0 becomes 1, and 5000000000 becomes
    // 4294967295.
    return Add(handler, -1, static_cast<uint32_t>(std::clamp<TimerInterval>(milliseconds, 1, UINT32_MAX)));
}

tresult PLUGIN_API ClapRunLoop::unregisterTimer(ITimerHandler* handler) {
    if (!handler) return kInvalidArgument;
    return Remove(handler);
}

std::size_t ClapRunLoop::EntryCount() {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

std::size_t ClapRunLoop::BoundCount() {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !IsUnbound(e); }));
}

// ---- Serving ------------------------------------------------------------------------------

void ClapRunLoop::OnHostTimer(const void* owner, clap_id timerId) {
    std::vector<Call> calls;
    {
        std::unique_lock lock(mutex_);
        // Hosts number their timers independently, so an ID from another instance's host could
        // match one of the driver's by chance.
        if (owner != boundOwner_) return;
        if (pollTimer_ && timerId == *pollTimer_) {
            // ServeUnbound locks the same mutex, which is not recursive.
            lock.unlock();
            ServeUnbound();
            return;
        }
        for (const Entry& entry : entries_)
            if (entry.hostTimer && *entry.hostTimer == timerId)
                calls.push_back(Call{entry.serial, nullptr, entry.timerHandler, -1});
    }
    Run(calls);
}

void ClapRunLoop::OnHostFd(const void* owner, int fd) {
    std::vector<Call> calls;
    {
        std::unique_lock lock(mutex_);
        if (owner != boundOwner_) return;
        // The host reports a shared descriptor once, so each bound handler on it gets a call.
        for (const Entry& entry : entries_)
            if (entry.fdHandler && entry.hostFd && entry.fd == fd)
                calls.push_back(Call{entry.serial, entry.fdHandler, nullptr, fd});
    }
    Run(calls);
}

void ClapRunLoop::OnMainThread(const void*) {
    bool serve = false;
    {
        std::unique_lock lock(mutex_);
        callbackPending_ = false;
        // What was registered or removed away from the main thread is settled now.
        if (const auto bound =
                std::find_if(drivers_.begin(), drivers_.end(), [&](const Driver& d) { return d.owner == boundOwner_; });
            bound != drivers_.end() && OnHostThread()) {
            for (const clap_id id : staleHostTimers_) bound->host.timerSupport->unregister_timer(bound->host.host, id);
            for (const int fd : staleHostFds_) bound->host.fdSupport->unregister_fd(bound->host.host, fd);
            staleHostTimers_.clear();
            staleHostFds_.clear();
        }
        // Must follow the stale unregistering: if descriptor 7 was removed and registered again on
        // another thread, the reverse order would drop the new watch.
        BindAll();
        UpdateServing();
        const Driver* driver = CurrentDriver();
        // With timer support the poll timer serves the unbound entries instead.
        serve = driver && !driver->host.timerSupport;
    }
    if (serve) ServeUnbound();
    std::lock_guard lock(mutex_);
    // Serving moved the due times, so the waker works out its wait afresh instead of sleeping on.
    Nudge();
}

void ClapRunLoop::ServeUnbound() {
    std::vector<Call> calls;
    {
        std::unique_lock lock(mutex_);
        std::vector<pollfd> polled;
        std::vector<const Entry*> polledEntries;
        for (const Entry& entry : entries_)
            if (entry.fdHandler && IsUnbound(entry)) {
                polled.push_back({entry.fd, POLLIN, 0});
                polledEntries.push_back(&entry);
            }
        // A timeout of 0 only looks, so the main thread never waits here with the lock held.
        if (!polled.empty() && ::poll(polled.data(), polled.size(), 0) > 0)
            for (std::size_t i = 0; i < polled.size(); ++i)
                if (polled[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))
                    calls.push_back(Call{polledEntries[i]->serial, polledEntries[i]->fdHandler, nullptr, polled[i].fd});
        const Clock::time_point now = Clock::now();
        for (Entry& entry : entries_)
            if (entry.timerHandler && IsUnbound(entry) && entry.due <= now) {
                // The next due time is set before the handler runs, so a slow handler does not
                // shift the schedule.
                entry.due = platform::NextTimerDue(entry.due, std::chrono::milliseconds(entry.intervalMs), now);
                calls.push_back(Call{entry.serial, nullptr, entry.timerHandler, -1});
            }
    }
    Run(calls);
}

void ClapRunLoop::Run(std::vector<Call>& calls) {
    // Each call holds a reference, so the handler outlives its removal. If the handler of serial 4
    // unregisters serial 5, the check skips 5; serials are not reused, while a new handler could
    // get an old one's address.
    for (Call& call : calls) {
        {
            std::lock_guard lock(mutex_);
            // Unregistered by an earlier handler of this round: not served.
            if (std::none_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.serial == call.serial; }))
                continue;
        }
        if (call.fdHandler)
            call.fdHandler->onFDIsSet(call.fd);
        else
            call.timerHandler->onTimer();
    }
}

// ---- The waker, for hosts without timer support ---------------------------------------------

void ClapRunLoop::Wake() {
    std::unique_lock lock(mutex_);
    // The copy stays valid without the lock, because StopWaker closes the descriptor after joining
    // this thread.
    const int wake = wakeFd_;
    while (!wakerStop_) {
        std::vector<pollfd> polled;
        Clock::time_point due = Clock::now() + std::chrono::milliseconds(kLongestWakerWaitMs);
        bool anything = false;
        for (const Entry& entry : entries_) {
            if (!IsUnbound(entry)) continue;
            anything = true;
            if (entry.fdHandler)
                polled.push_back({entry.fd, POLLIN, 0});
            else
                due = std::min(due, entry.due);
        }
        // At most one request is outstanding, however many entries are due; OnMainThread clears
        // the flag.
        if (callbackPending_ || !anything) {
            // Until the main thread has served the last callback, or there is work.
            wakerSignal_.wait_for(lock, std::chrono::milliseconds(kLongestWakerWaitMs));
            continue;
        }
        // Rounded down to whole milliseconds: with 0.4 ms left this is 0 and counts as ready.
        // ServeUnbound then skips a timer that is not yet due, and the waker asks again.
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(due - Clock::now()).count();
        lock.unlock();
        bool ready = waitMs <= 0;
        if (!ready) {
            // The descriptors, or the time the next timer is due; a registration
            // change wakes the poll through the wake descriptor.
            const std::size_t watched = polled.size();
            // Added last, so the indexes below watched are handler descriptors and back() is the
            // wake descriptor, whose signal alone does not count as ready.
            if (wake >= 0) polled.push_back({wake, POLLIN, 0});
            const int timeout = static_cast<int>(std::min<long long>(waitMs, kLongestWakerWaitMs));
            if (::poll(polled.data(), polled.size(), timeout) > 0)
                for (std::size_t i = 0; i < watched; ++i)
                    if (polled[i].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) ready = true;
            if (wake >= 0 && (polled.back().revents & POLLIN)) {
                // Reading resets the counter; left unread, it would end each later poll at once.
                uint64_t count = 0;
                [[maybe_unused]] const ssize_t drained = ::read(wake, &count, sizeof count);
            }
            ready = ready || Clock::now() >= due;
        }
        lock.lock();
        // Everything may have changed while the lock was released, so the stop flag and the driver
        // are read again.
        if (wakerStop_ || !ready) continue;
        if (const Driver* driver = CurrentDriver()) {
            callbackPending_ = true;
            driver->host.RequestCallback();
        }
    }
}

// The lock is held on entry and on return but released in between, so callers must look at shared
// state afresh.
void ClapRunLoop::StopWaker(std::unique_lock<std::mutex>& lock) {
    if (!waker_.joinable()) return;
    wakerStop_ = true;
    wakerSignal_.notify_all();
    Nudge();
    std::thread ending = std::move(waker_);
    // The waker needs the mutex to see wakerStop_ and finish; joining with it held would deadlock.
    lock.unlock();
    ending.join();
    lock.lock();
    if (wakeFd_ >= 0) ::close(wakeFd_);
    wakeFd_ = -1;
}

}  // namespace cranzel::clap_platform
