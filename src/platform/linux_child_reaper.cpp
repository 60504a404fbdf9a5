#include "platform/linux_child_reaper.h"

#include <cerrno>
#include <csignal>
#include <mutex>
#include <sys/pidfd.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/linux_run_loop_handler.h"

namespace cranzel::platform {

namespace {

using Clock = std::chrono::steady_clock;
constexpr Steinberg::Linux::TimerInterval kPollMs = 20;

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

class Reaper;

class ReapTimer final : public RunLoopHandler<Steinberg::Linux::ITimerHandler> {
public:
    void PLUGIN_API onTimer() override;
};

class Reaper {
public:
    static Reaper& Instance() {
        static Reaper reaper;
        return reaper;
    }

    ~Reaper() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        for (Child& child : children_) {
            Kill(child);
            while (!TryReapBlocking(child)) {}
            Forget(child);
        }
        children_.clear();
        StopTimerLocked();
    }

    void Add(Child child, Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (TryReap(child)) {
            Forget(child);
            return;
        }
        if (!runLoop && !runLoop_) {
            Kill(child);
            TryReapBlocking(child);
            Forget(child);
            return;
        }
        children_.push_back(child);
        if (!timer_) {
            runLoop_ = runLoop;
            timer_ = Steinberg::owned(new ReapTimer());
            if (runLoop_->registerTimer(timer_, kPollMs) != Steinberg::kResultOk) {
                timer_ = nullptr;
                runLoop_ = nullptr;
                // No way to come back later: finish every child now.
                for (Child& waiting : children_) {
                    Kill(waiting);
                    TryReapBlocking(waiting);
                    Forget(waiting);
                }
                children_.clear();
            }
        }
    }

    void Poll() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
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
        if (children_.empty()) StopTimerLocked();
    }

    int Pending() {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        return static_cast<int>(children_.size());
    }

private:
    static bool TryReapBlocking(const Child& child) {
        siginfo_t info{};
        const int result = child.pidFd >= 0 ? ::waitid(P_PIDFD, static_cast<id_t>(child.pidFd), &info, WEXITED)
                                            : ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED);
        return result == 0 || errno != EINTR;
    }

    void StopTimerLocked() {
        if (timer_ && runLoop_) runLoop_->unregisterTimer(timer_);
        timer_ = nullptr;
        runLoop_ = nullptr;
    }

    // Recursive: a run loop may call back into Poll from inside registerTimer.
    std::recursive_mutex mutex_;
    std::vector<Child> children_;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop_;
    Steinberg::IPtr<ReapTimer> timer_;
};

void PLUGIN_API ReapTimer::onTimer() { Reaper::Instance().Poll(); }

}  // namespace

void ReapChild(pid_t pid, int pidFd, Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop,
               std::chrono::milliseconds grace) {
    if (pid <= 0) {
        if (pidFd >= 0) ::close(pidFd);
        return;
    }
    Reaper::Instance().Add(Child{pid, pidFd, Clock::now() + grace}, std::move(runLoop));
}

int ChildrenAwaitingReap() { return Reaper::Instance().Pending(); }

}  // namespace cranzel::platform
