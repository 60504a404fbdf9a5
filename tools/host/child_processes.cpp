#include "child_processes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace cranzel::host {
namespace {

// /proc/<pid>/stat: "pid (name) state ppid ...", where the name may hold spaces and
// parentheses: it ends at the last ')'.
bool ReadStat(const std::filesystem::path& file, ChildProcess& process, pid_t& parent) {
    std::ifstream in(file);
    std::string line;
    if (!std::getline(in, line)) return false;
    const auto open = line.find('(');
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    process.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    long long ppid = 0;
    if (!(rest >> process.state >> ppid)) return false;
    parent = static_cast<pid_t>(ppid);
    return true;
}

}  // namespace

std::vector<ChildProcess> ChildProcessesOf(pid_t parent) {
    std::vector<ChildProcess> children;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isdigit(c); }))
            continue;
        ChildProcess process;
        pid_t ppid = 0;
        // A process may end while the list is read: it is simply not listed.
        if (!ReadStat(entry.path() / "stat", process, ppid) || ppid != parent) continue;
        process.pid = static_cast<pid_t>(std::stol(name));
        children.push_back(process);
    }
    std::sort(children.begin(), children.end(), [](const auto& a, const auto& b) { return a.pid < b.pid; });
    return children;
}

}  // namespace cranzel::host
