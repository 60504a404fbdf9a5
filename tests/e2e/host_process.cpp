/*
 * Launches a program as a child process and talks to it in lines of text over its standard input
 * and output. The constructor blocks until the child reports ready, reports an error, closes its
 * output or runs out of time. After that, Command writes one line and collects answers up to the
 * closing "ok" or "error", with ReadLine keeping surplus bytes in buffer_ for the next call. Quit
 * sends the last command and WaitForExit reaps the child, after which exited_ bars a second wait
 * or a signal to a pid that may have been reused.
 */
#include "host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/pidfd.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace cranzel::test {
namespace {
using Clock = std::chrono::steady_clock;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

HostProcess::HostProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& environment,
                         const std::filesystem::path& errorLog) {
    // Everything the child needs is built before the fork: after it, only exec.
    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // These pointers reach into argumentTexts, so that vector must not change again before the
    // exec; the same goes for envp and environmentTexts below.
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        bool replaced = false;
        // Comparing with the "=" included means that setting DISPLAY doesn't also drop a variable
        // whose name merely begins with DISPLAY.
        for (const auto& [name, value] : environment) replaced = replaced || StartsWith(text, name + "=");
        if (!replaced) environmentTexts.push_back(text);
    }
    for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    // Appending keeps the output of an earlier host that used the same log. Close-on-exec applies
    // to this descriptor but not to the copies dup2 makes, so the child keeps its standard streams
    // and none of the originals.
    const int errors = errorLog.empty() ? -1 : open(errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (!errorLog.empty() && errors < 0) return;
    int toHost[2], fromHost[2];
    if (pipe2(toHost, O_CLOEXEC) != 0) {
        if (errors >= 0) close(errors);
        return;
    }
    if (pipe2(fromHost, O_CLOEXEC) != 0) {
        close(toHost[0]);
        close(toHost[1]);
        if (errors >= 0) close(errors);
        return;
    }
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no host outlives a test that died
        // If the parent died between the fork and the prctl, the death signal would never come; a
        // changed parent pid reveals that case.
        if (getppid() != parent) _exit(127);
        dup2(toHost[0], STDIN_FILENO);
        dup2(fromHost[1], STDOUT_FILENO);
        if (errors >= 0) dup2(errors, STDERR_FILENO);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    // The parent must give up the child's ends: while it held the write end of fromHost, reading
    // would never report end of file after the host's death.
    close(toHost[0]);
    close(fromHost[1]);
    if (errors >= 0) close(errors);
    input_ = toHost[1];
    output_ = fromHost[0];
    if (pid_ < 0) return;
    pidFd_ = pidfd_open(pid_, 0);

    const auto deadline = Clock::now() + kTimeout;
    while (const auto line = ReadLine(deadline)) {
        if (StartsWith(*line, "ready window=")) {
            // 13 is the length of "ready window=" and 9 that of " windows=". From "ready window=41
            // windows=41,57" window_ becomes 41 and windows_ becomes 41 and 57; the list ends at
            // the first number not followed by a comma.
            window_ = std::strtoul(line->c_str() + 13, nullptr, 10);
            if (const auto list = line->find(" windows="); list != std::string::npos)
                for (const char* next = line->c_str() + list + 9; *next;) {
                    char* end = nullptr;
                    windows_.push_back(std::strtoul(next, &end, 10));
                    if (end == next || *end != ',') break;
                    next = end + 1;
                }
            break;
        }
        if (StartsWith(*line, "error")) break;
    }
}

HostProcess::~HostProcess() {
    // Asks politely first and kills only when that fails; the second wait reaps the killed child
    // so that no zombie stays behind.
    if (pid_ > 0 && !exited_ && !Quit(std::chrono::seconds(15))) {
        kill(pid_, SIGKILL);
        WaitForExit(std::chrono::seconds(10));
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
    if (pidFd_ >= 0) close(pidFd_);
}

// One read may bring several lines or half of one, so buffered text is served before the pipe is
// polled. Nothing comes back at the deadline, on an error or at end of file.
std::optional<std::string> HostProcess::ReadLine(Clock::time_point deadline) {
    for (;;) {
        if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
            std::string line = buffer_.substr(0, newline);
            buffer_.erase(0, newline + 1);
            return line;
        }
        // Worked out anew on each round, so interrupted polls and partial lines can't stretch the
        // deadline.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || output_ < 0) return std::nullopt;
        pollfd p{output_, POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return std::nullopt;
        char chunk[4096];
        const ssize_t count = read(output_, chunk, sizeof chunk);
        if (count <= 0) return std::nullopt;  // the host is gone
        buffer_.append(chunk, static_cast<std::size_t>(count));
    }
}

CommandResult HostProcess::Command(const std::string& command, std::chrono::milliseconds timeout) {
    CommandResult result;
    const std::string line = command + "\n";
    if (input_ < 0 || write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return result;
    // "@<n> <command>" is answered as the command.
    const std::size_t start = command.starts_with('@') ? command.find(' ') + 1 : 0;
    // For "@2 set 0 0.125" start is 3 and name is "set", so "ok set" or "error set" ends the
    // answer; lines before it go to result.lines.
    const std::string name = command.substr(start, command.find(' ', start) - start);
    const auto deadline = Clock::now() + timeout;
    while (const auto answer = ReadLine(deadline)) {
        if (StartsWith(*answer, "ok " + name) || StartsWith(*answer, "error " + name)) {
            result.ok = StartsWith(*answer, "ok ");
            result.last = *answer;
            return result;
        }
        result.lines.push_back(*answer);
    }
    return result;
}

std::optional<int> HostProcess::Quit(std::chrono::milliseconds timeout) {
    if (exited_) return std::nullopt;
    // The answer is ignored, since the exit status decides. Command and the wait each get the full
    // timeout, so a call can take twice as long.
    Command("quit", timeout);
    return WaitForExit(timeout);
}

std::optional<int> HostProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (pidFd_ >= 0) {
        // The process descriptor becomes readable when the host has ended.
        pollfd p{pidFd_, POLLIN, 0};
        int ready = 0;
        do ready = poll(&p, 1, static_cast<int>(timeout.count()));
        while (ready < 0 && errno == EINTR);
        if (ready <= 0) return std::nullopt;
    }
    int status = 0;
    pid_t done = 0;
    // Once the descriptor has reported the end, a blocking waitpid returns at once. Without a
    // descriptor, WNOHANG keeps the call from hanging on a live host.
    do done = waitpid(pid_, &status, pidFd_ >= 0 ? 0 : WNOHANG);
    while (done < 0 && errno == EINTR);
    if (done != pid_) return std::nullopt;
    exited_ = true;
    return status;
}

std::vector<std::string> HostProcess::Children() {
    std::vector<std::string> children;
    for (const std::string& line : Command("children").lines)
        if (StartsWith(line, "child ")) children.push_back(line.substr(6));
    return children;
}

}  // namespace cranzel::test
