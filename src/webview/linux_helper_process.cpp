/*
 * Spawns a program with one end of a fresh socket pair and a tightly controlled set of
 * descriptors, signals and environment variables. StartHelperProcess makes the pair, records the
 * child's descriptor changes as spawn actions, builds the argument and environment arrays and then
 * calls posix_spawn. HelperEnvironment filters the environment for it and can be used alone. Until
 * the spawn has succeeded, small owner types hold what was acquired, so each early return closes
 * and destroys it.
 */
#include "webview/linux_helper_process.h"

#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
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

// The flags record which of the two was initialised, as destroying one that was not is undefined;
// an early return between the two inits therefore destroys just the first.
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

// Compared as whole names, so a variable that merely begins with one of these stays. LD_*
// variables are not listed, since HelperEnvironment drops them by prefix.
constexpr std::string_view kDroppedVariables[] = {
    "GTK_PATH",
    "GTK_MODULES",
    "GTK2_MODULES",
    "GTK3_MODULES",
    "GTK_IM_MODULE_FILE",
    "GTK_EXE_PREFIX",
    "GTK_DATA_PREFIX",
    "GTK2_RC_FILES",
    "GTK_RC_FILES",
    "GIO_EXTRA_MODULES",
    "GIO_MODULE_DIR",
    "GDK_PIXBUF_MODULE_FILE",
    "GDK_PIXBUF_MODULEDIR",
    "GST_PLUGIN_PATH",
    "GST_PLUGIN_PATH_1_0",
    "GST_PLUGIN_SYSTEM_PATH",
    "GST_PLUGIN_SYSTEM_PATH_1_0",
    "GST_PLUGIN_SCANNER",
    "GST_REGISTRY",
    "GST_REGISTRY_1_0",
    "WEBKIT_EXEC_PATH",
    "WEBKIT_INJECTED_BUNDLE_PATH",
};

bool IsSanitizerRuntime(std::string_view path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole entry is the
    // name. "/usr/lib/libasan.so.8" is reduced to "libasan.so.8" and matches; the dot in the
    // prefixes keeps "libasanextra.so" out.
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    for (const std::string_view prefix : {"libasan.", "libtsan.", "libubsan.", "liblsan.", "libclang_rt."})
        if (name.substr(0, prefix.size()) == prefix) return true;
    return false;
}

// LD_PRELOAD with only the sanitizer runtimes in it (entries separated by colons or
// spaces, as the loader reads them); empty when none is left.
std::string SanitizerPreloads(std::string_view value) {
    std::string kept;
    while (!value.empty()) {
        const std::size_t end = value.find_first_of(": ");
        const std::string_view entry = value.substr(0, end);
        // Kept entries are joined with colons whatever separated them: "/opt/a.so
        // /usr/lib/libasan.so.8:libubsan.so.1" becomes "/usr/lib/libasan.so.8:libubsan.so.1".
        // Empty entries from doubled separators vanish.
        if (!entry.empty() && IsSanitizerRuntime(entry)) kept += (kept.empty() ? "" : ":") + std::string(entry);
        if (end == std::string_view::npos) break;
        value.remove_prefix(end + 1);
    }
    return kept;
}

}  // namespace

std::vector<std::string> HelperEnvironment(char* const* environment) {
    std::vector<std::string> kept;
    for (char* const* entry = environment; entry && *entry; ++entry) {
        const std::string_view text = *entry;
        const std::size_t equals = text.find('=');
        const std::string_view name = text.substr(0, equals);
        // Must come before the LD_ test below, which would drop the variable together with its
        // sanitizer entries.
        if (name == "LD_PRELOAD" && equals != std::string_view::npos) {
            const std::string preloads = SanitizerPreloads(text.substr(equals + 1));
            if (!preloads.empty()) kept.push_back("LD_PRELOAD=" + preloads);
            continue;
        }
        if (name.substr(0, 3) == "LD_") continue;
        bool dropped = false;
        for (const std::string_view variable : kDroppedVariables) dropped = dropped || name == variable;
        if (!dropped) kept.emplace_back(text);
    }
    return kept;
}

std::optional<HelperProcess> StartHelperProcess(const std::string& program, int childFd,
                                                const std::vector<std::string>& moreArguments, int socketType) {
    // The child's standard descriptors are set up separately below, so a `childFd` of 0 to 2 would
    // be overwritten there.
    if (program.empty() || program.front() != '/' || childFd <= STDERR_FILENO) return std::nullopt;

    // Asked before the socket pair is made, which could take the number of a closed
    // error output.
    const bool hasErrorOutput = ::fcntl(STDERR_FILENO, F_GETFD) >= 0;
    int pair[2];
    if (::socketpair(AF_UNIX, socketType | SOCK_CLOEXEC, 0, pair) != 0) return std::nullopt;
    Fd ours{pair[0]};
    Fd theirs{pair[1]};
    // dup2 onto the same number would keep close-on-exec set: move it away first.
    if (theirs.fd == childFd) {
        // F_DUPFD_CLOEXEC picks the lowest free number from childFd + 1 up, so it cannot be
        // `childFd` again. After the swap `moved` owns the old number and closes it at the end of
        // this block.
        Fd moved{::fcntl(theirs.fd, F_DUPFD_CLOEXEC, childFd + 1)};
        if (moved.fd < 0) return std::nullopt;
        std::swap(theirs.fd, moved.fd);
    }

    // The child carries out the file actions in the order they are added. The socket is copied to
    // `childFd` first, because its original number may be among those closed next, or be a
    // standard descriptor the host had closed and that is replaced after that.
    SpawnSetup setup;
    if (posix_spawn_file_actions_init(&setup.actions) != 0) return std::nullopt;
    setup.actionsReady = true;
    if (posix_spawnattr_init(&setup.attributes) != 0) return std::nullopt;
    setup.attributesReady = true;

    // Every descriptor of the host that lacks close-on-exec is closed in the child too.
    if (posix_spawn_file_actions_adddup2(&setup.actions, theirs.fd, childFd) != 0 ||
        posix_spawn_file_actions_addclosefrom_np(&setup.actions, childFd + 1) != 0)
        return std::nullopt;
    // Nor does it get the host's standard input and output, which may be the pipes of
    // whatever drives the host: it reads nothing, and what it says goes to the host's
    // error output (or nowhere, when the host has none).
    if (posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0)
        return std::nullopt;
    if (hasErrorOutput) {
        // Standard output becomes a copy of the error output, so both end up in the same place.
        if (posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDOUT_FILENO) != 0 ||
            posix_spawn_file_actions_adddup2(&setup.actions, STDERR_FILENO, STDERR_FILENO) != 0)
            return std::nullopt;
    } else if (posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
               posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0) != 0) {
        return std::nullopt;
    }

    sigset_t noSignals;
    sigemptyset(&noSignals);
    sigset_t allSignals;
    sigfillset(&allSignals);
    // The mask and the default set take effect only through the two flags set here; without them
    // posix_spawn ignores both.
    if (posix_spawnattr_setsigmask(&setup.attributes, &noSignals) != 0 ||
        posix_spawnattr_setsigdefault(&setup.attributes, &allSignals) != 0 ||
        posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0)
        return std::nullopt;

    std::vector<std::string> arguments{program, "--parent-pid", std::to_string(::getpid())};
    arguments.insert(arguments.end(), moreArguments.begin(), moreArguments.end());
    // Holds pointers into the strings of `arguments`, which must not change or go away before the
    // spawn; the same holds for `envp` and `environment`. Both arrays end with the null pointer
    // that exec requires.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::vector<std::string> environment = HelperEnvironment(environ);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t pid = -1;
    // posix_spawn returns the error number itself rather than -1, so anything but 0 is a failure.
    if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data()) != 0)
        return std::nullopt;

    HelperProcess process;
    process.pid = pid;
    process.pidFd = ::pidfd_open(pid, 0);
    // From here the caller owns both descriptors and the child. `theirs` is closed on return,
    // which leaves the plug-in without a copy of the helper's end: otherwise the socket would not
    // report its end when the helper dies.
    process.socketFd = ours.Release();
    return process;
}

}  // namespace cranzel::platform
