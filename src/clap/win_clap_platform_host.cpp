// Windows side of what the CLAP binding takes from its host: the editor's parent is an
// HWND, and the UI thread's own message loop delivers timers and window messages, so
// the host's timer support is not needed and nothing is forwarded to it.

#include "clap/clap_platform_host.h"

namespace cranzel::clap_platform {

const char* EditorWindowApi() noexcept { return CLAP_WINDOW_API_WIN32; }

void* ParentWindowOf(const clap_window_t& window) noexcept { return window.win32; }

bool OffersTimerAndFdSupport() noexcept { return false; }

void JoinRunLoop(const void*, const ClapHost&) {}

void LeaveRunLoop(const void*) {}

void OnHostTimer(const void*, clap_id) {}

void OnHostFd(const void*, int, clap_posix_fd_flags_t) {}

void OnMainThread(const void*) {}

}  // namespace cranzel::clap_platform
