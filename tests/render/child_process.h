#pragma once
// Runs a program as a child process, as a user's shell would, and collects what it
// said and how it ended.

#include <filesystem>
#include <string>
#include <vector>

namespace cranzel::test {

struct ChildResult {
    bool exited = false;  // ended by exit, not by a signal
    int exitCode = -1;
    int signal = 0;
    std::string out;
    std::string err;
};

// `arguments[0]` is the program's path; the child runs in `workingDirectory` with
// this process's environment (sanitizer options included), where each "NAME=VALUE"
// of `environment` replaces or adds a variable.
ChildResult RunChild(const std::vector<std::string>& arguments, const std::filesystem::path& workingDirectory,
                     const std::vector<std::string>& environment = {});

}  // namespace cranzel::test
