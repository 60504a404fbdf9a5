#pragma once
// HostProcess: cranzel-host as a child process of the test, driven through its
// command channel (one command per line on its standard input, answers on its
// standard output; see tools/host/control_channel.h). Its error output goes to the
// test's, so that whatever the host or the plug-in report shows in the test log, or
// into a file the test reads (and shows) itself; the browser helper the plug-in
// starts writes there too.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace cranzel::test {

struct CommandResult {
    bool ok = false;
    std::vector<std::string> lines;  // the answer's lines before the closing one
    std::string last;                // the closing "ok ..." or "error ..." line
};

class HostProcess {
public:
    static constexpr std::chrono::milliseconds kTimeout{30000};

    // Starts `program` with `arguments` and the test's environment plus `environment`,
    // and waits for its "ready" line (Ready() tells whether it came). A non-empty
    // `errorLog` receives its standard error in place of the test's.
    HostProcess(const std::string& program, const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& environment,
                const std::filesystem::path& errorLog = {});
    // Asks the host to quit; kills it when it does not.
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool Ready() const { return window_ != 0; }
    pid_t Pid() const { return pid_; }
    // The first instance's window, and every instance's in order.
    unsigned long Window() const { return window_; }
    const std::vector<unsigned long>& Windows() const { return windows_; }

    // Sends one command ("@<n> <command>" for the n-th instance) and collects its answer.
    CommandResult Command(const std::string& command, std::chrono::milliseconds timeout = kTimeout);
    // "quit", then the exit status (as waitpid reports it), or nothing after `timeout`.
    std::optional<int> Quit(std::chrono::milliseconds timeout = kTimeout);

    // The host's child processes as "pid name state", from its own answer.
    std::vector<std::string> Children();

private:
    std::optional<std::string> ReadLine(std::chrono::steady_clock::time_point deadline);
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int pidFd_ = -1;
    std::string buffer_;
    unsigned long window_ = 0;
    std::vector<unsigned long> windows_;
    bool exited_ = false;
};

}  // namespace cranzel::test
