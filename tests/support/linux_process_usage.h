#pragma once
// What a process holds, read from /proc: its open file descriptors, its resident
// memory and its children, for the checks that a helper or an editor gives back what
// it took.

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

// A process as the kernel lists it in /proc/<pid>/stat.
struct ListedProcess {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;  // the kernel's short name (at most 15 characters)
    char state = '?';  // R, S, D, Z (exited, not yet waited for), ...
};

// [any thread] Every process there is now; one that ends while the list is read is
// simply not listed.
inline std::vector<ListedProcess> ListProcesses() {
    std::vector<ListedProcess> processes;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string number = it->path().filename().string();
        if (number.empty() ||
            !std::all_of(number.begin(), number.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and ends at the last ')'.
        std::ifstream stat(it->path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto open = line.find('(');
        const auto close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open || close + 4 > line.size())
            continue;
        ListedProcess process;
        process.pid = static_cast<pid_t>(std::stol(number));
        process.name = line.substr(open + 1, close - open - 1);
        process.state = line[close + 2];
        process.parent = static_cast<pid_t>(std::strtol(line.c_str() + close + 4, nullptr, 10));
        processes.push_back(process);
    }
    return processes;
}

// [any thread] `pid` and every process below it (a browser's own processes among
// them), as the kernel lists them now.
inline std::vector<pid_t> ProcessTree(pid_t pid) {
    const std::vector<ListedProcess> processes = ListProcesses();
    std::vector<pid_t> tree{pid};
    for (std::size_t i = 0; i < tree.size(); ++i)
        for (const ListedProcess& process : processes)
            if (process.parent == tree[i]) tree.push_back(process.pid);
    return tree;
}

// [any thread] Whether `pid` has ended: gone, or a zombie nobody has waited for yet.
inline bool ProcessEnded(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// [any thread] The children of `parent` named `name`, zombies included.
inline std::vector<ListedProcess> ChildrenNamed(pid_t parent, const std::string& name) {
    std::vector<ListedProcess> children;
    for (const ListedProcess& process : ListProcesses())
        if (process.parent == parent && process.name == name) children.push_back(process);
    return children;
}

// [any thread] The resident memory of `pid` and every process below it, in kB.
inline long TreeResidentKb(pid_t pid) {
    long total = 0;
    for (const pid_t process : ProcessTree(pid)) total += std::max(ResidentKb(process), 0L);
    return total;
}

}  // namespace cranzel::test
