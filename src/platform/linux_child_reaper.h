#pragma once
// Waiting for the plug-in's own child processes without touching SIGCHLD.
//
// The host owns the process's signal handling (some hosts reap children in a SIGCHLD
// handler, some ignore the signal), so the plug-in installs no handler: it polls its
// children with WNOHANG from a run loop timer until each is gone, and kills one that
// outlives its grace period. A child that somebody else reaped counts as gone.

#include <chrono>
#include <sys/types.h>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

// [ui] Takes over `pidFd` (may be -1 when the kernel offers none) and makes sure
// `pid` is waited for once it exits. A child still running after `grace` is sent
// SIGKILL. Without a run loop the child is killed and waited for at once.
void ReapChild(pid_t pid, int pidFd, Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop,
               std::chrono::milliseconds grace = std::chrono::seconds(5));

// [any thread] Children handed over and not yet gone.
int ChildrenAwaitingReap();

}  // namespace cranzel::platform
