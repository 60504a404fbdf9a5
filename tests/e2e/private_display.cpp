/*
 * Runs an Xvfb child for as long as the object lives. The constructor prepares every string before
 * it forks, then reads the display number the server writes into a pipe and turns it into the
 * name. A failure on the way leaves the name empty, and the destructor still ends and reaps a
 * child that was forked.
 */
#include "private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace cranzel::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(20);

// The display number Xvfb writes to `fd` once it listens, or empty.
std::string ReadDisplayNumber(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kStartTimeout;
    while (text.find('\n') == std::string::npos) {
        // Recomputed each round, so a poll cut short by a signal retries without extending the
        // deadline.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[32];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        // End of file means the child exited before it wrote a whole line, so the wait ends at
        // once.
        if (count <= 0) return {};
        text.append(buffer, static_cast<std::size_t>(count));
    }
    // Cuts the newline and whatever follows: "99\n" becomes "99", and the constructor names the
    // display ":99".
    text.resize(text.find('\n'));
    return text;
}

// Xvfb's full path from PATH, found before forking: the child may only exec.
std::string FindXvfb() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "/usr/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / "Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
    }
    return {};
}

}  // namespace

PrivateDisplay::PrivateDisplay(int width, int height) {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) return;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string fdText = std::to_string(pipeFds[1]);
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A parent that died before prctl took effect would send no signal, so the child checks
        // for that itself.
        if (getppid() != parent) _exit(127);
        fcntl(pipeFds[1], F_SETFD, 0);  // the one descriptor Xvfb inherits on purpose
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held this end open, a dead child would never show as end of file.
    close(pipeFds[1]);
    if (pid_ > 0) {
        const std::string number = ReadDisplayNumber(pipeFds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    close(pipeFds[0]);
}

PrivateDisplay::~PrivateDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
}

}  // namespace cranzel::test
