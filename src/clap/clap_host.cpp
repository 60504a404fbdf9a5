/*
 * Asks the host for its extensions and drops those found incomplete, so that OnMainThread and
 * RequestFlush need test only the extension pointer before calling through it.
 */
#include "clap/clap_host.h"

namespace cranzel {
namespace {

template <typename Extension>
const Extension* Find(const clap_host_t* host, const char* id) noexcept {
    // get_extension returns an untyped pointer, so only the caller's pairing of type and ID makes
    // this cast right.
    return static_cast<const Extension*>(host->get_extension(host, id));
}

}  // namespace

ClapHost ClapHost::Of(const clap_host_t* host) noexcept {
    ClapHost found;
    found.host = host;
    if (!host || !host->get_extension) return found;
    found.params = Find<clap_host_params_t>(host, CLAP_EXT_PARAMS);
    // Kept even when request_resize is null, so callers test that pointer themselves, as
    // GuiSetScale does.
    found.gui = Find<clap_host_gui_t>(host, CLAP_EXT_GUI);
    found.latency = Find<clap_host_latency_t>(host, CLAP_EXT_LATENCY);
    found.threadCheck = Find<clap_host_thread_check_t>(host, CLAP_EXT_THREAD_CHECK);
    found.timerSupport = Find<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
    found.fdSupport = Find<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    // An extension the host offers only in part is no use: every call must be there.
    if (found.params && !found.params->request_flush) found.params = nullptr;
    if (found.threadCheck && !found.threadCheck->is_main_thread) found.threadCheck = nullptr;
    // Both calls or neither: a timer registered without unregister_timer could not be taken back.
    if (found.timerSupport && (!found.timerSupport->register_timer || !found.timerSupport->unregister_timer))
        found.timerSupport = nullptr;
    if (found.fdSupport && (!found.fdSupport->register_fd || !found.fdSupport->unregister_fd))
        found.fdSupport = nullptr;
    return found;
}

bool ClapHost::OnMainThread() const noexcept { return !threadCheck || threadCheck->is_main_thread(host); }

void ClapHost::RequestFlush() const noexcept {
    // A process call also carries parameter events, so a block can stand in for the flush.
    if (params)
        params->request_flush(host);
    else if (host && host->request_process)
        host->request_process(host);
}

void ClapHost::RequestCallback() const noexcept {
    if (host && host->request_callback) host->request_callback(host);
}

}  // namespace cranzel
