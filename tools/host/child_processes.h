#pragma once
// The host's child processes as the kernel lists them, zombies included: the
// processes a plug-in started (its browser helper) are the host's children.

#include <string>
#include <sys/types.h>
#include <vector>

namespace cranzel::host {

struct ChildProcess {
    pid_t pid = 0;
    std::string name;  // the kernel's short name (at most 15 characters)
    char state = '?';  // R, S, D, Z (exited, not yet waited for), ...
};

// [any thread] Every process whose parent is `parent`, in pid order.
std::vector<ChildProcess> ChildProcessesOf(pid_t parent);

}  // namespace cranzel::host
