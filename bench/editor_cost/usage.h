#pragma once
// What the editor's processes use over a window of time: CPU in % of one core (all
// threads) and PSS in MB, per process name (as a reader knows the programs) and in
// all, over the whole tree of processes below the host.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace cranzel::bench {

struct Usage {
    std::map<std::string, double> cpu;
    std::map<std::string, double> pssMb;
    std::map<std::string, int> processes;
    double cpuTotal = 0;
    double pssTotal = 0;
};

// [any thread] Samples the tree below `host` (the host included) now and after
// `seconds`: the CPU over that time, the PSS at its end.
Usage Measure(pid_t host, double seconds);

// [any thread] The median; 0 for no values.
double Median(std::vector<double> values);

}  // namespace cranzel::bench
