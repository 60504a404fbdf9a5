#pragma once
// Starting a helper program of the plug-in as a child process of the host.

#include <optional>
#include <string>
#include <sys/types.h>

namespace cranzel::platform {

struct HelperProcess {
    pid_t pid = -1;
    int pidFd = -1;   // refers to exactly this child, whatever becomes of its pid number
    int socketFd = -1;  // the plug-in's end of the socket, close-on-exec
};

// [ui] Starts `program` (an absolute path; no shell, no search path) with its end of
// a new stream socket pair on descriptor `childFd` and no other descriptor of the
// host, default signal dispositions and an empty signal mask (the host may have
// changed both), the host's environment and the arguments
// "--parent-pid <this process's id>". Nothing when the program cannot be started.
std::optional<HelperProcess> StartHelperProcess(const std::string& program, int childFd);

}  // namespace cranzel::platform
