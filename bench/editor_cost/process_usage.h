#pragma once
// What a process tree uses, read from /proc: CPU time (all threads, user and system)
// and proportional set size of every process below a root, the root included.

#include <sys/types.h>

#include <map>
#include <string>

namespace cranzel::bench {

struct ProcessSample {
    std::string name;     // the kernel's short name
    long long ticks = 0;  // utime + stime, in clock ticks
};

// [any thread] Every process of the tree rooted at `root` now, by pid.
std::map<pid_t, ProcessSample> SampleTree(pid_t root);

// [any thread] The process's proportional set size in kB (smaps_rollup), or -1 when
// unreadable.
long PssKb(pid_t pid);

// [any thread] The kernel's clock ticks per second, the unit of the CPU times.
long long TicksPerSecond();

}  // namespace cranzel::bench
