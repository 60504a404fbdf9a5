/*
 * Builds a picture of a process tree from /proc, which lists processes flat, each naming only its
 * parent. SampleTree first reads every stat file into a list, then grows the tree from the root by
 * parent links. Processes come and go during the walk, so one whose files cannot be read is
 * skipped or reported as -1.
 */
#include "process_usage.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cranzel::bench {
namespace {

struct StatLine {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;
    long long ticks = 0;
};

bool ReadStat(pid_t pid, StatLine& stat) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    // The name is in parentheses and may hold spaces or parentheses itself.
    const auto open = line.find('(');
    // The last parenthesis ends the name: "7 (a) b) S 1" gives "a) b".
    const auto close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    stat.pid = pid;
    stat.name = line.substr(open + 1, close - open - 1);
    // Skips the parenthesis and the space after it, so fields[0] is field 3 and field n sits at n
    // - 3.
    std::istringstream rest(line.substr(close + 2));
    std::vector<std::string> fields;  // from field 3 (state) on
    for (std::string field; rest >> field;) fields.push_back(field);
    if (fields.size() < 13) return false;
    stat.parent = static_cast<pid_t>(std::stol(fields[1]));        // field 4
    stat.ticks = std::stoll(fields[11]) + std::stoll(fields[12]);  // fields 14, 15
    return true;
}

}  // namespace

std::map<pid_t, ProcessSample> SampleTree(pid_t root) {
    std::vector<StatLine> all;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        StatLine stat;
        if (ReadStat(static_cast<pid_t>(std::stol(name)), stat)) all.push_back(stat);
    }
    std::map<pid_t, ProcessSample> tree;
    for (const StatLine& stat : all)
        if (stat.pid == root) tree[stat.pid] = {stat.name, stat.ticks};
    // Parents before children is not guaranteed by pid order: repeat until stable.
    for (bool grew = true; grew;) {
        grew = false;
        // Each pass adds at least one process or ends the loop. A child listed before its parent
        // is picked up by a later pass, at the latest.
        for (const StatLine& stat : all)
            if (!tree.contains(stat.pid) && tree.contains(stat.parent)) {
                tree[stat.pid] = {stat.name, stat.ticks};
                grew = true;
            }
    }
    return tree;
}

long PssKb(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(file, line);)
        if (line.rfind("Pss:", 0) == 0) return std::stol(line.substr(4));
    return -1;
}

long long TicksPerSecond() { return sysconf(_SC_CLK_TCK); }

}  // namespace cranzel::bench
