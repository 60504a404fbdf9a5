/*
 * Launches a helper over one end of a fresh socket pair and hands the other end to the caller. The
 * pair is made first, then the child's descriptors and signals are described in spawn objects, and
 * posix_spawn applies them between creating the child and running the program. Until the spawn
 * succeeds both ends belong to local owners, so an early return closes them.
 */
#include "platform/linux_helper_process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <utility>
#include <sys/pidfd.h>
#include <sys/socket.h>
#include <unistd.h>

extern char** environ;

namespace cranzel::platform {

namespace {

// Owns a descriptor until released.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    int Release() { return std::exchange(fd, -1); }
};

// The two flags record which init calls succeeded, because destroying an object that was never
// initialised is undefined.
struct SpawnSetup {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};
    bool actionsReady = false;
    bool attributesReady = false;
    ~SpawnSetup() {
        if (actionsReady) posix_spawn_file_actions_destroy(&actions);
        if (attributesReady) posix_spawnattr_destroy(&attributes);
    }
};

}  // namespace

std::optional<HelperProcess> StartHelperProcess(const std::string& program, int childFd) {
    if (program.empty() || program.front() != '/' || childFd < 0) return std::nullopt;

    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
    Fd ours{pair[0]};
    Fd theirs{pair[1]};
    // dup2 onto the same number would keep close-on-exec set: move it away first.
    if (theirs.fd == childFd) {
        // With childFd 5 the copy gets 6 or higher. After the swap, `moved` closes the old 5, and
        // the child's close from 6 upwards removes the copy once dup2 has used it.
        Fd moved{::fcntl(theirs.fd, F_DUPFD_CLOEXEC, childFd + 1)};
        if (moved.fd < 0) return std::nullopt;
        std::swap(theirs.fd, moved.fd);
    }

    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0) return std::nullopt;
    setup.actionsReady = true;
    if (posix_spawnattr_init(&setup.attributes) != 0) return std::nullopt;
    setup.attributesReady = true;

    // Every descriptor of the host that lacks close-on-exec is closed in the child too.
    if (posix_spawn_file_actions_adddup2(&setup.actions, theirs.fd, childFd) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, childFd + 1) != 0)
        return std::nullopt;

    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    if (posix_spawnattr_setsigmask(&setup.attributes, &noSignals) != 0 ||
        posix_spawnattr_setsigdefault(&setup.attributes, &allSignals) != 0 ||
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return std::nullopt;

    // argv needs writable strings that live until posix_spawn returns, hence the local copies.
    std::string parentPid = std::to_string(::getpid());
    std::string programCopy = program;
    char parentFlag[] = "--parent-pid";
    char* argv[] = {programCopy.data(), parentFlag, parentPid.data(), nullptr};

    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv, environ) != 0)
        return std::nullopt;

    HelperProcess process;
    process.pid = pid;
    process.pidFd = ::pidfd_open(pid, 0);
    // Ownership passes to the caller here. `theirs` closes on return, so this process keeps no
    // copy of the child's end that would hold back end of file on ours.
    process.socketFd = ours.Release();
    return process;
}

}  // namespace cranzel::platform
