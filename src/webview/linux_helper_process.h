#pragma once
// Starting a helper program of the plug-in as a child process of the host.

#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/types.h>
#include <vector>

namespace cranzel::platform {

struct HelperProcess {
    pid_t pid = -1;
    int pidFd = -1;     // refers to exactly this child, whatever becomes of its pid number
    int socketFd = -1;  // the plug-in's end of the socket, close-on-exec
};

// [ui] Starts `program` (an absolute path; no shell, no search path) with its end of
// a new socket pair of `socketType` (SOCK_STREAM, SOCK_SEQPACKET) on descriptor
// `childFd` (above 2), /dev/null as standard input, the host's error output as its
// standard output and error (/dev/null when the host has none), no other descriptor
// of the host, default signal dispositions and an empty signal mask (the host may
// have changed both), the host's environment less what steers library loading
// (HelperEnvironment) and the arguments "--parent-pid <this process's id>" followed
// by `moreArguments`. Nothing when the program cannot be started.
std::optional<HelperProcess> StartHelperProcess(const std::string& program, int childFd,
                                                const std::vector<std::string>& moreArguments = {},
                                                int socketType = SOCK_STREAM);

// [any thread] The environment a helper gets: `environment` ("NAME=VALUE" entries,
// null-terminated) less the variables by which a host steers what its own process
// loads. Hosts that ship their own libraries set them for themselves (a digital audio
// workstation's LD_LIBRARY_PATH holding its copies of GLib and GTK, GTK_PATH holding
// its GTK 2 modules); in the helper they would load foreign copies of the toolkit's
// libraries and modules, GTK 2 modules into a GTK 3 process among them. Dropped:
//   - every LD_* variable (LD_LIBRARY_PATH, LD_PRELOAD, LD_AUDIT ...): the dynamic
//     loader's search path and injected libraries. Only the sanitizer runtimes in
//     LD_PRELOAD stay (libasan, libtsan, libubsan, liblsan, libclang_rt.*), so that
//     a sanitizer run that preloads its runtime still covers the helper;
//   - GTK_PATH, GTK_MODULES, GTK2_MODULES, GTK3_MODULES, GTK_IM_MODULE_FILE,
//     GTK_EXE_PREFIX, GTK_DATA_PREFIX, GTK2_RC_FILES, GTK_RC_FILES: where GTK looks
//     for modules, input-method modules and (GTK 2) resource files;
//   - GIO_EXTRA_MODULES, GIO_MODULE_DIR: GIO's modules;
//   - GDK_PIXBUF_MODULE_FILE, GDK_PIXBUF_MODULEDIR: the image loader modules;
//   - GST_PLUGIN_PATH, GST_PLUGIN_PATH_1_0, GST_PLUGIN_SYSTEM_PATH,
//     GST_PLUGIN_SYSTEM_PATH_1_0, GST_PLUGIN_SCANNER, GST_REGISTRY, GST_REGISTRY_1_0:
//     the media framework's plug-ins, which the browser loads for audio and video;
//   - WEBKIT_EXEC_PATH, WEBKIT_INJECTED_BUNDLE_PATH: where the browser finds its own
//     processes and the code it loads into them.
// Everything else stays, above all what the desktop session needs: DISPLAY,
// XAUTHORITY, XDG_*, HOME, PATH, the locale (LANG, LC_*), DBUS_SESSION_BUS_ADDRESS.
std::vector<std::string> HelperEnvironment(char* const* environment);

}  // namespace cranzel::platform
