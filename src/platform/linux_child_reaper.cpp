#include "platform/linux_child_reaper.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace cranzel::platform {

namespace {

using Clock = std::chrono::steady_clock;
// How often a child without a process descriptor is looked at.
constexpr std::chrono::milliseconds kPollWithoutPidFd{20};

struct Child {
    pid_t pid;
    int pidFd;
    Clock::time_point deadline;
    bool killed = false;
};

// True once the child is gone: waited for here, or already reaped elsewhere.
bool TryReap(const Child& child) {
    for (;;) {
        siginfo_t info{};
        const int result = child.pidFd >= 0
                               ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidFd), &info, WEXITED | WNOHANG)
                               : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG);
        if (result == 0) return info.si_pid != 0;
        if (errno == EINTR) continue;
        return true;  // ECHILD: the host reaped it (or ignores SIGCHLD)
    }
}

void ReapBlocking(const Child& child) {
    for (;;) {
        siginfo_t info{};
        const int result = child.pidFd >= 0 ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidFd), &info, WEXITED)
                                            : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED);
        if (result == 0 || errno != EINTR) return;
    }
}

void Kill(const Child& child) {
    // Through the pidfd a recycled pid number can never be hit.
    if (child.pidFd >= 0)
        ::pidfd_send_signal(child.pidFd, SIGKILL, nullptr, 0);
    else
        ::kill(child.pid, SIGKILL);
}

void Forget(const Child& child) {
    if (child.pidFd >= 0) ::close(child.pidFd);
}

void KillNow(const Child& child) {
    Kill(child);
    ReapBlocking(child);
    Forget(child);
}

// Every child the module handed over, and the thread that waits for them while there
// are any. The thread ends when the last child is gone and is joined when the next
// one comes, or when the module goes (its static objects are destroyed at unload).
class Reaper {
public:
    static Reaper& Instance() {
        static Reaper reaper;
        return reaper;
    }

    ~Reaper() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        Wake();
        if (thread_.joinable()) thread_.join();
        // Whatever is still running when the module goes is killed: nothing of the
        // plug-in's outlives it, and no zombie is left to the host.
        for (const Child& child : children_) KillNow(child);
        children_.clear();
        if (wakeFd_ >= 0) ::close(wakeFd_);
    }

    void Add(const Child& child) {
        if (TryReap(child)) {
            Forget(child);
            return;
        }
        std::lock_guard<std::mutex> lock(mutex_);
        if (wakeFd_ < 0 || stopping_ || !StartThreadLocked()) {
            KillNow(child);  // no way to wait for it later
            return;
        }
        children_.push_back(child);
        Wake();
    }

    void Hurry(pid_t pid, Clock::time_point deadline) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (Child& child : children_)
            if (child.pid == pid) child.deadline = std::min(child.deadline, deadline);
        Wake();
    }

    int Pending() {
        std::lock_guard<std::mutex> lock(mutex_);
        return static_cast<int>(children_.size());
    }

private:
    Reaper() : wakeFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    bool StartThreadLocked() {
        if (running_) return true;
        // The thread ended by itself: it holds the lock no more and is about to return.
        if (thread_.joinable()) thread_.join();
        try {
            thread_ = std::thread(&Reaper::Run, this);
        } catch (const std::system_error&) {
            return false;
        }
        running_ = true;
        return true;
    }

    void Wake() const {
        if (wakeFd_ < 0) return;
        const uint64_t one = 1;
        // A counter that cannot take more wakes the thread all the same.
        while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    // The reaper's own thread: sleeps until a child exits, a deadline passes or a child comes.
    void Run() {
        pthread_setname_np(pthread_self(), "cranzel-reaper");
        std::unique_lock<std::mutex> lock(mutex_);
        while (!stopping_ && !children_.empty()) {
            std::vector<pollfd> watched{{wakeFd_, POLLIN, 0}};
            Clock::time_point wakeAt = Clock::time_point::max();
            for (const Child& child : children_) {
                if (child.pidFd >= 0)
                    watched.push_back({child.pidFd, POLLIN, 0});
                else
                    wakeAt = std::min(wakeAt, Clock::now() + kPollWithoutPidFd);
                if (!child.killed) wakeAt = std::min(wakeAt, child.deadline);
            }
            int timeoutMs = -1;
            if (wakeAt != Clock::time_point::max()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now());
                timeoutMs = static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
            }
            lock.unlock();
            ::poll(watched.data(), watched.size(), timeoutMs);
            uint64_t wakes = 0;
            while (::read(wakeFd_, &wakes, sizeof wakes) < 0 && errno == EINTR) {}
            lock.lock();
            ReapExitedLocked();
        }
        running_ = false;
    }

    void ReapExitedLocked() {
        const auto now = Clock::now();
        std::erase_if(children_, [&](Child& child) {
            if (!child.killed && now >= child.deadline) {
                Kill(child);
                child.killed = true;
            }
            if (!TryReap(child)) return false;
            Forget(child);
            return true;
        });
    }

    std::mutex mutex_;
    std::vector<Child> children_;
    std::thread thread_;
    int wakeFd_;
    bool running_ = false;
    bool stopping_ = false;
};

}  // namespace

namespace {

// Now plus `grace`, without overflow: kUntilItExits (or any grace past the clock's
// range) is never.
Clock::time_point DeadlineAfter(std::chrono::milliseconds grace) {
    const Clock::time_point now = Clock::now();
    if (grace >= std::chrono::duration_cast<std::chrono::milliseconds>(Clock::time_point::max() - now))
        return Clock::time_point::max();
    return now + grace;
}

}  // namespace

void ReapChild(pid_t pid, int pidFd, std::chrono::milliseconds grace) {
    if (pid <= 0) {
        if (pidFd >= 0) ::close(pidFd);
        return;
    }
    Reaper::Instance().Add(Child{pid, pidFd, DeadlineAfter(grace)});
}

void HurryChild(pid_t pid, std::chrono::milliseconds grace) { Reaper::Instance().Hurry(pid, DeadlineAfter(grace)); }

int ChildrenAwaitingReap() { return Reaper::Instance().Pending(); }

}  // namespace cranzel::platform
