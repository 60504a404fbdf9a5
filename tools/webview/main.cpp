// cranzel-webview: the plug-in's browser, in a process of its own so that the host
// process never loads GTK 3 or WebKit. Started by the plug-in with its socket on
// descriptor 3; see src/platform/linux_webview_protocol.h for the conversation.

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>

#include <gdk/gdk.h>
#include <gtk/gtk.h>

#include "helper_app.h"
#include "platform/linux_webview_protocol.h"

namespace {

// The pid given after --parent-pid, or 0.
pid_t ParentPidArgument(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--parent-pid") return static_cast<pid_t>(std::atol(argv[i + 1]));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    namespace protocol = cranzel::platform::webview_protocol;
    const pid_t parent = ParentPidArgument(argc, argv);
    if (parent <= 0) return 2;

    // Go with the plug-in's process even if it cannot close the socket (a crash).
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) return 0;  // it went before the line above took effect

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

    auto app = std::make_unique<cranzel::webview::HelperApp>(fd);
    gtk_main();
    const bool failed = app->Failed();
    app.reset();
    return failed ? 1 : 0;
}
