/*
 * Starts a program with posix_spawn, collects its standard output and error through two pipes, and
 * then records how it ended. RunChild hands the write ends to the child, closes its own copies,
 * lets Drain read until both pipes are at their end, and only then waits for the child. Waiting
 * first could hang, since a child blocked on a full pipe never exits.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace cranzel::test {
namespace {

struct Pipe {
    // -1 marks an end that is closed or was never opened, which makes closing twice harmless.
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        // Close-on-exec keeps these descriptors out of the child; the copies dup2 makes for its
        // standard output and error do not carry the flag.
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
    void CloseRead() {
        if (read >= 0) close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) close(write);
        write = -1;
    }
};

// Reads both pipes until the child has closed them, so that neither can fill up.
void Drain(Pipe& out, Pipe& err, ChildResult& result) {
    std::array<char, 4096> buffer{};
    while (out.read >= 0 || err.read >= 0) {
        // poll skips negative descriptors, so a pipe that is already finished drops out through
        // its -1.
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            Pipe& pipe = i == 0 ? out : err;
            // A hang-up counts as readable too: the end of the pipe shows only when read returns
            // 0.
            if (pipe.read < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = ::read(pipe.read, buffer.data(), buffer.size());
            if (n > 0)
                (i == 0 ? result.out : result.err).append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR)
                pipe.CloseRead();
        }
    }
}

}  // namespace

ChildResult RunChild(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                     const std::vector<std::string>& environment) {
    ChildResult result;
    Pipe out, err;
    if (out.read < 0 || err.read < 0) return result;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
    // Takes effect before the program is started, so a relative `arguments[0]` is looked up from
    // `workingDirectory`.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());

    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<std::string> variables = environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // Keeps the '=', so that a given "PATH=x" replaces PATH but not PATHEXT.
        const std::string name = variable.substr(0, variable.find('=') + 1);
        bool replaced = false;
        for (const std::string& given : environment) replaced = replaced || given.rfind(name, 0) == 0;
        if (!replaced) variables.push_back(variable);
    }
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_t child = -1;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end, the pipe would never report its end and Drain would not
    // return.
    out.CloseWrite();
    err.CloseWrite();
    if (spawned != 0) {
        result.err = "cannot start " + arguments[0];
        return result;
    }

    Drain(out, err, result);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFEXITED(status)) {
        result.exited = true;
        result.exitCode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

}  // namespace cranzel::test
