// cranzel-webview: the plug-in's browser, in a process of its own so that the host
// process never loads GTK 3 or WebKit. Started by the plug-in module with its control
// socket on descriptor 3, through which each editor's own socket arrives; see
// src/webview/linux_webview_protocol.h for the conversation.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include "helper_app.h"
#include "webview/linux_webview_protocol.h"

namespace {

// The number given after `flag`, or `fallback`.
long long NumberArgument(int argc, char** argv, const std::string& flag, long long fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == flag) return std::atoll(argv[i + 1]);
    return fallback;
}

}  // namespace

int main(int argc, char** argv) {
    namespace protocol = cranzel::platform::webview_protocol;
    const auto parent = static_cast<pid_t>(NumberArgument(argc, argv, protocol::kParentPidFlag, 0));
    const long long lingerMs = NumberArgument(argc, argv, protocol::kLingerFlag, 0);
    if (parent <= 0 || lingerMs < 0) return 2;

    const int fd = protocol::kHelperFd;
    const int flags = fcntl(fd, F_GETFD);
    if (flags < 0) return 2;
    // WebKit's own child processes must not hold the socket open: the plug-in has to
    // see end of file as soon as this process ends.
    fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    std::signal(SIGPIPE, SIG_IGN);

    // The host's window is an X11 window: only the X11 backend can live inside it.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) return 1;

    auto app = std::make_unique<cranzel::webview::HelperApp>(fd, parent, std::chrono::milliseconds(lingerMs));
    if (!app->Ending()) gtk_main();
    const bool failed = app->Failed();
    app.reset();
    return failed ? 1 : 0;
}
