// Linux side of what the CLAP binding takes from its host: X11 window IDs, and the
// module's run loop over the hosts' timer and descriptor support
// (clap/linux_clap_run_loop.h), offered to the platform as the host's run loop.

#include "clap/clap_platform_host.h"

#include <cstdint>

#include "clap/linux_clap_run_loop.h"
#include "platform/linux_run_loop.h"

namespace cranzel::clap_platform {

const char* EditorWindowApi() noexcept { return CLAP_WINDOW_API_X11; }

void* ParentWindowOf(const clap_window_t& window) noexcept {
    return reinterpret_cast<void*>(static_cast<uintptr_t>(window.x11));
}

bool OffersTimerAndFdSupport() noexcept { return true; }

void JoinRunLoop(const void* owner, const ClapHost& host) {
    ClapRunLoop& loop = TheClapRunLoop();
    loop.Join(owner, host);
    // Offered at every join: the platform keeps it only while timers run.
    platform::OfferHostRunLoop(&loop);
}

void LeaveRunLoop(const void* owner) { TheClapRunLoop().Leave(owner); }

void OnHostTimer(const void* owner, clap_id timerId) { TheClapRunLoop().OnHostTimer(owner, timerId); }

void OnHostFd(const void* owner, int fd, clap_posix_fd_flags_t) { TheClapRunLoop().OnHostFd(owner, fd); }

void OnMainThread(const void* owner) { TheClapRunLoop().OnMainThread(owner); }

}  // namespace cranzel::clap_platform
