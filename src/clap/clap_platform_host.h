#pragma once
// What the CLAP binding takes from its host for the platform seam: the kind of window
// the host gives the editor, and on Linux the host's main thread, reached through its
// timer and file-descriptor support, as the run loop the editor's channel and the
// framework's timers tick on (the VST 3 binding's counterpart is vst3/vst3_host.h).
//
// On Linux every instance's host joins one run loop of the module's: it forwards
// each timer and descriptor to the host of one instance, the driver (the first one
// alive whose host has timer support), and moves them to the next when the driver's
// instance goes. Descriptors that host cannot watch are polled on a host timer of
// their own (kClapDescriptorPollMs). A host without timer support is asked for
// main-thread callbacks (request_callback) by a thread of the loop's own, at the
// pace of what is due; the callbacks serve it. On Windows the UI thread's message
// loop does all of this, and the functions here do nothing.

#include <clap/clap.h>

#include "clap/clap_host.h"

namespace cranzel::clap_platform {

// How often descriptors the driver's host cannot watch are looked at.
inline constexpr uint32_t kClapDescriptorPollMs = 16;

// [any thread] The window API of the editor here: "x11" on Linux, "win32" on Windows.
const char* EditorWindowApi() noexcept;
// [ui] The native window the host's window names (an X11 window ID or an
// HWND), or null when it names one of another API.
void* ParentWindowOf(const clap_window_t& window) noexcept;
// [any thread] Whether the host's timer and descriptor callbacks are offered.
bool OffersTimerAndFdSupport() noexcept;

// [ui, init] The instance `owner` with its host joins the module's run loop,
// which is offered to the platform.
void JoinRunLoop(const void* owner, const ClapHost& host);
// [ui, destroy, after the instance's own timers are gone] The instance's
// host leaves it; what was forwarded to it moves to another's.
void LeaveRunLoop(const void* owner);
// [ui] The host's callbacks to the instance `owner`.
void OnHostTimer(const void* owner, clap_id timerId);
void OnHostFd(const void* owner, int fd, clap_posix_fd_flags_t flags);
void OnMainThread(const void* owner);

}  // namespace cranzel::clap_platform
