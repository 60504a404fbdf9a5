#pragma once
// BackgroundProcess: a program the test starts and keeps running beside it (an audio
// server, a host, a signal source), with its output in a log file, ended by the
// object: SIGTERM, then SIGKILL if it does not go within a few seconds.

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace cranzel::test {

class BackgroundProcess {
public:
    // `arguments[0]` is the program (looked up on PATH); each "NAME=VALUE" of
    // `environment` is set for it on top of this process's environment.
    BackgroundProcess(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                      const std::filesystem::path& log);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Whether it is still running (false once it ended, and then it is reaped).
    bool Running();
    // Everything it wrote so far.
    std::string Log() const;

private:
    pid_t pid_ = -1;
    std::filesystem::path log_;
};

}  // namespace cranzel::test
