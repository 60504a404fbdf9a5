#pragma once
// How many file descriptors a process has open, read from /proc, for the checks
// that a helper or an editor gives back every descriptor it took.

#include <sys/types.h>

#include <filesystem>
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

}  // namespace cranzel::test
