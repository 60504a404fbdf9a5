#pragma once
// What a process holds, read from /proc: its open file descriptors and its resident
// memory, for the checks that a helper or an editor gives back what it took.

#include <sys/types.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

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

// [any thread] The highest resident memory `pid` has had in kB (VmHWM); -1 when it
// cannot be read.
inline long PeakResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

// [any thread] `pid` and every process below it (a browser's own processes among
// them), as the kernel lists them now.
inline std::vector<pid_t> ProcessTree(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parents;  // (process, its parent)
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and ends at the last ')'.
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 4 > line.size()) continue;
        const std::size_t ppidStart = line.find(' ', close + 3);
        if (ppidStart == std::string::npos) continue;
        parents.emplace_back(static_cast<pid_t>(std::stol(name)),
                             static_cast<pid_t>(std::strtol(line.c_str() + ppidStart + 1, nullptr, 10)));
    }
    std::vector<pid_t> tree{pid};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const auto& [process, parent] : parents)
            if (parent == tree[i]) tree.push_back(process);
    return tree;
}

// [any thread] The resident memory of `pid` and every process below it, in kB.
inline long TreeResidentKb(pid_t pid) {
    long total = 0;
    for (const pid_t process : ProcessTree(pid)) total += std::max(ResidentKb(process), 0L);
    return total;
}

}  // namespace cranzel::test
