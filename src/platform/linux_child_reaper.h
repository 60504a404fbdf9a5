#pragma once
// Waiting for the plug-in's own child processes without touching SIGCHLD.
//
// The host owns the process's signal handling (some hosts reap children in a SIGCHLD
// handler, some ignore the signal), so the plug-in installs no handler. Nor can it
// wait from the host's run loop: a host need not serve that loop once the editor has
// gone (an LV2 host calls no idle after the UI's cleanup), and a child nobody waits
// for stays a zombie. So one thread of the module's own sleeps on the children's
// process descriptors, waits for each the moment it exits, and kills one that
// outlives its grace period; it runs only while there are children to wait for. A
// child that somebody else reaped counts as gone.

#include <chrono>
#include <sys/types.h>

namespace cranzel::platform {

// How long a child that was asked to end may take before it is killed.
inline constexpr std::chrono::milliseconds kChildGrace = std::chrono::seconds(5);
// A grace that never runs out: the child is waited for whenever it exits by itself.
inline constexpr std::chrono::milliseconds kUntilItExits = std::chrono::milliseconds::max();

// [any thread] Takes over `pidFd` (may be -1 when the kernel offers none; the child is
// then looked at every few milliseconds) and makes sure `pid` is waited for once it
// exits. A child still running after `grace` is sent SIGKILL. When no thread can be
// started, the child is killed and waited for at once.
void ReapChild(pid_t pid, int pidFd, std::chrono::milliseconds grace = kChildGrace);

// [any thread] A child handed over earlier is to end: it is killed should it still run
// after `grace` from now (or its earlier deadline, whichever comes first).
void HurryChild(pid_t pid, std::chrono::milliseconds grace = kChildGrace);

// [any thread] Children handed over and not yet gone.
int ChildrenAwaitingReap();

}  // namespace cranzel::platform
