/*
 * Starts a child with a merged environment and its output sent to a log file, then tracks it
 * through pid_ alone. That is positive while a child remains to be reaped and -1 otherwise.
 * Running() resets it on reaping, so the destructor cannot signal a process that has since been
 * given the same number.
 */
#include "background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "file_text.h"

extern char** environ;

namespace cranzel::test {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& arguments,
                                     const std::vector<std::string>& environment, const std::filesystem::path& log)
    : log_(log) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared up to the '='. An inherited DISPLAY=:0 is dropped when the caller
        // passes DISPLAY=:7, so the child does not see the name twice.
        for (const auto& mine : environment) replaced = replaced || mine.substr(0, mine.find('=')) == name;
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // These pointers refer into the strings of `env`, so it must be complete by now and outlive
    // the spawn.
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions run in order: descriptor 1 must already be the log when 2 is copied from it.
    // Sharing one open file keeps the two streams from overwriting each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProcess::~BackgroundProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    // 100 polls 50 ms apart allow about five seconds for a normal exit.
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid_, SIGKILL);
    // Can block without a limit because SIGKILL cannot be caught; it also clears the zombie.
    waitpid(pid_, nullptr, 0);
}

bool BackgroundProcess::Running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

std::string BackgroundProcess::Log() const { return ReadFile(log_); }

}  // namespace cranzel::test
