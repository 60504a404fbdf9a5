#pragma once
// ClapHost: what a CLAP host offers the plug-in, looked up once, at init. Every
// extension may be missing (null); the binding asks for nothing else later.

#include <clap/clap.h>

namespace cranzel {

struct ClapHost {
    const clap_host_t* host = nullptr;
    const clap_host_params_t* params = nullptr;
    const clap_host_gui_t* gui = nullptr;
    const clap_host_latency_t* latency = nullptr;
    const clap_host_thread_check_t* threadCheck = nullptr;
    const clap_host_timer_support_t* timerSupport = nullptr;
    const clap_host_posix_fd_support_t* fdSupport = nullptr;

    // [ui, init] The extensions `host` offers; a host without get_extension
    // offers none.
    static ClapHost Of(const clap_host_t* host) noexcept;

    // [any thread] False only when the host can tell and says this is not its main
    // thread.
    bool OnMainThread() const noexcept;
    // [!audio-thread] Asks for a flush (params.request_flush), else for a block.
    void RequestFlush() const noexcept;
    // [any thread] Asks for a call of on_main_thread.
    void RequestCallback() const noexcept;
};

}  // namespace cranzel
