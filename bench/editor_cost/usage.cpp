/*
 * Turns two samples of a process tree into CPU and memory figures, summed by program name and in
 * total. Ticks are differenced by pid between the samples, while the set of processes and their
 * PSS come from the end of the window.
 */
#include "usage.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "process_usage.h"

namespace cranzel::bench {
namespace {

using Clock = std::chrono::steady_clock;

// The kernel's 15-character names, as a reader knows the programs.
std::string Label(const std::string& name) {
    if (name.rfind("WebKitWebProces", 0) == 0) return "WebKitWebProcess";
    if (name.rfind("WebKitNetworkPr", 0) == 0) return "WebKitNetworkProcess";
    if (name.rfind("cranzel-webview", 0) == 0) return "cranzel-webview";
    return name;
}

}  // namespace

Usage Measure(pid_t host, double seconds) {
    const auto before = SampleTree(host);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const auto after = SampleTree(host);
    // The real time between samples, since the sleep may overrun and the second walk takes time.
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    Usage usage;
    for (const auto& [pid, sample] : after) {
        const std::string label = Label(sample.name);
        const auto old = before.find(pid);
        // A process started within the window has all its ticks counted. At 100 ticks a second, 50
        // ticks over 10 s make 5 %.
        const long long ticks = old == before.end() ? sample.ticks : sample.ticks - old->second.ticks;
        const double cpu = 100.0 * static_cast<double>(ticks) / static_cast<double>(TicksPerSecond()) / elapsed;
        const long pss = PssKb(pid);
        usage.cpu[label] += cpu;
        usage.cpuTotal += cpu;
        ++usage.processes[label];
        if (pss > 0) {
            usage.pssMb[label] += pss / 1024.0;
            usage.pssTotal += pss / 1024.0;
        }
    }
    return usage;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count averages the middle two: 1, 2, 4, 8 gives 3.
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace cranzel::bench
