#pragma once
// What a process holds, read from /proc: its open file descriptors and its resident
// memory, for the checks that a helper or an editor gives back what it took.

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace cranzel::test {

// [any thread] The open descriptors of `pid` (the listing's own included); 0 when the
// process is gone or cannot be looked at.
inline int OpenDescriptors(pid_t pid) {
    int count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

// [any thread] The resident memory of `pid` in kB (VmRSS); -1 when it cannot be read.
inline long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

}  // namespace cranzel::test
