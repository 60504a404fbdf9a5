#include "memory_ceiling.h"

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace cranzel::webview {

namespace {

// The engine's web processes, by the short name the kernel keeps (15 characters).
constexpr const char* kWebProcessName = "WebKitWebProces";

std::string Proc(pid_t pid, const char* file) { return "/proc/" + std::to_string(pid) + "/" + file; }

// This process's children: each of its threads lists those it started.
std::vector<pid_t> Children() {
    std::vector<pid_t> children;
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks) return children;
    while (const dirent* task = ::readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        for (pid_t child = 0; list >> child;) children.push_back(child);
    }
    ::closedir(tasks);
    return children;
}

bool IsWebProcess(pid_t pid) {
    std::ifstream comm(Proc(pid, "comm"));
    std::string name;
    return std::getline(comm, name) && name == kWebProcessName;
}

// What `pid` has resident that is neither a file nor shared memory, in bytes; 0 when
// it cannot be read (it has ended).
uint64_t OwnResidentBytes(pid_t pid) {
    std::ifstream statm(Proc(pid, "statm"));
    uint64_t size = 0;
    uint64_t resident = 0;
    uint64_t shared = 0;  // file-backed and shared pages
    if (!(statm >> size >> resident >> shared) || shared > resident) return 0;
    return (resident - shared) * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

MemoryCeiling::~MemoryCeiling() { Watch(false); }

void MemoryCeiling::Watch(bool watching) {
    if (watching && !source_) source_ = g_timeout_add(kPollMs, &MemoryCeiling::OnPoll, this);
    if (!watching && source_) g_source_remove(std::exchange(source_, 0));
}

gboolean MemoryCeiling::OnPoll(gpointer) {
    for (const pid_t child : Children())
        // The engine sees its process end as a crash: every page in it comes back.
        if (IsWebProcess(child) && OwnResidentBytes(child) > kLimitBytes) ::kill(child, SIGKILL);
    return G_SOURCE_CONTINUE;
}

}  // namespace cranzel::webview
