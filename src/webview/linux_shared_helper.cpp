#include "webview/linux_shared_helper.h"

#include <algorithm>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

#include "webview/browser_linger.h"
#include "platform/linux_child_reaper.h"
#include "webview/linux_descriptor_packet.h"
#include "webview/linux_helper_process.h"
#include "webview/linux_webview_protocol.h"

namespace cranzel::platform {

namespace protocol = webview_protocol;

namespace {

using Clock = std::chrono::steady_clock;

// An idle helper is given new editors only this long before its linger time runs out
// at the soonest, so that an editor handed over arrives well before the helper could
// decide to end. The helper starts its wait only after it read the plug-in's close,
// which comes after the plug-in started counting.
constexpr std::chrono::milliseconds kReuseMargin{1000};

class SharedHelper {
public:
    static SharedHelper& Instance() {
        static SharedHelper helper;
        return helper;
    }

    ~SharedHelper() { Abandon(); }  // the module goes: so does its helper

    std::optional<EditorConnection> Connect(const std::string& program) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Running() && owner_ != ::getpid()) Forget();  // inherited through fork: the parent's, not ours
        if (Running() && !Usable(program)) Abandon();
        restarts_ = 0;  // a host opening an editor tries afresh
        // A helper that went just before the packet reached it gets one successor.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!Running() && !Start(program)) return std::nullopt;
            if (std::optional<EditorConnection> connection = HandOver()) return connection;
            Abandon();
        }
        return std::nullopt;
    }

    Reconnection Reconnect(const std::string& program) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (Running() && owner_ != ::getpid()) Forget();
        // Another editor whose helper ended has started the next one already.
        if (Running() && Usable(program))
            if (std::optional<EditorConnection> connection = HandOver()) return {connection};
        Abandon();
        if (restarts_ >= kMostHelperRestarts) return {std::nullopt, {}, true};
        const Clock::time_point now = Clock::now();
        if (now < lastStart_ + kHelperRestartPause)
            return {std::nullopt, std::chrono::ceil<std::chrono::milliseconds>(lastStart_ + kHelperRestartPause - now)};
        ++restarts_;
        if (Start(program))
            if (std::optional<EditorConnection> connection = HandOver()) return {connection};
        Abandon();
        return {std::nullopt, kHelperRestartPause};
    }

    bool HasEnded(const EditorConnection& connection) {
        std::lock_guard<std::mutex> lock(mutex_);
        return !Running() || connection.helperId != helperId_ || Ended();
    }

    void Closed(const EditorConnection& connection) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!Running() || connection.helperId != helperId_ || editors_ == 0) return;
        if (--editors_ == 0) idleSince_ = Clock::now();
    }

    void SetLinger(std::chrono::milliseconds linger) {
        std::lock_guard<std::mutex> lock(mutex_);
        linger_ = linger;
    }

private:
    // The reaper is made first, so that it is still there when this object goes at the
    // module's end (statics go in the reverse order of their making).
    SharedHelper() { ChildrenAwaitingReap(); }

    // A helper runs for this module while its control socket is open here.
    bool Running() const { return control_ >= 0; }

    // Whether the running helper can take one more editor now.
    bool Usable(const std::string& program) const {
        if (program != program_ || Ended()) return false;
        if (editors_ > 0) return true;
        return Clock::now() < idleSince_ + startedLinger_ - std::min(kReuseMargin, startedLinger_ / 2) &&
               startedLinger_ > std::chrono::milliseconds::zero();
    }

    // Whether the helper closed its end of the control socket: it ended (or is ending).
    bool Ended() const {
        pollfd watched{control_, POLLIN | POLLRDHUP, 0};
        if (::poll(&watched, 1, 0) < 0) return true;
        return (watched.revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    bool Start(const std::string& program) {
        lastStart_ = Clock::now();
        const std::vector<std::string> arguments{protocol::kLingerFlag, std::to_string(linger_.count())};
        std::optional<HelperProcess> process =
            StartHelperProcess(program, protocol::kHelperFd, arguments, SOCK_SEQPACKET);
        if (!process) return false;
        // Waited for the moment it exits, however it ends, without the host's run loop.
        ReapChild(process->pid, process->pidFd, kUntilItExits);
        owner_ = ::getpid();
        pid_ = process->pid;
        control_ = process->socketFd;
        program_ = program;
        startedLinger_ = linger_;
        editors_ = 0;
        idleSince_ = Clock::now();
        ++helperId_;
        return true;
    }

    std::optional<EditorConnection> HandOver() {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
        const int ours = pair[0];
        const int theirs = pair[1];

        const bool sent = SendDescriptorPacket(control_, protocol::kEditorPacket, theirs);
        ::close(theirs);  // the helper holds its own copy now, or never will
        if (!sent) {
            ::close(ours);
            return std::nullopt;
        }
        ++editors_;
        return EditorConnection{ours, pid_, helperId_};
    }

    // Lets the helper go: it ends on the control socket's close, or is killed soon after.
    void Abandon() {
        if (!Running()) return;
        // One that served its trial time out was no failed start.
        if (Clock::now() - lastStart_ >= kHelperTrialTime) restarts_ = 0;
        const pid_t pid = pid_;
        Forget();
        HurryChild(pid);
    }

    void Forget() {
        if (control_ >= 0) ::close(control_);
        control_ = -1;
        pid_ = -1;
        editors_ = 0;
    }

    std::mutex mutex_;
    pid_t owner_ = -1;  // the process that started the helper
    pid_t pid_ = -1;
    int control_ = -1;  // the running helper's control socket, -1 when none runs
    std::string program_;
    std::chrono::milliseconds linger_ = kBrowserLinger;         // for helpers started from now on
    std::chrono::milliseconds startedLinger_ = kBrowserLinger;  // the running helper's
    int editors_ = 0;
    Clock::time_point idleSince_;
    uint64_t helperId_ = 0;
    Clock::time_point lastStart_{};  // of the last helper started (or tried)
    int restarts_ = 0;               // helpers restarted in a row that ended within their trial
};

}  // namespace

std::optional<EditorConnection> ConnectEditor(const std::string& program) {
    return SharedHelper::Instance().Connect(program);
}

void EditorClosed(const EditorConnection& connection) { SharedHelper::Instance().Closed(connection); }

bool HelperEnded(const EditorConnection& connection) { return SharedHelper::Instance().HasEnded(connection); }

Reconnection ReconnectEditor(const std::string& program) { return SharedHelper::Instance().Reconnect(program); }

void SetHelperLingerForTesting(std::chrono::milliseconds linger) { SharedHelper::Instance().SetLinger(linger); }

}  // namespace cranzel::platform
