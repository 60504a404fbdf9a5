#pragma once
// The one web view helper that serves every editor of this module in the host
// process (a host runs all its plug-in instances in one process, and a whole browser
// per editor would cost each further editor a browser's memory and start-up).
//
// The first editor starts the helper; each editor then gets a stream socket of its
// own to it, handed over through the helper's control socket (see
// linux_webview_protocol.h), so every editor's conversation is as private as if it
// had a helper to itself. After the last editor closes, the helper stays for the
// linger time (browser_linger.h), so an editor reopened soon after starts warm, and
// then ends by itself. It also ends with the host process, whichever thread started
// it, and when the module goes. A helper that dies takes every editor's socket with
// it (each editor sees end of file); the next editor starts a new one.
//
// Threads: [ui] - the host's UI thread, where every editor opens and closes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/types.h>

namespace cranzel::platform {

struct EditorConnection {
    int fd = -1;            // the editor's end of its socket, close-on-exec; the caller's to close
    pid_t helper = -1;      // the helper serving it
    uint64_t helperId = 0;  // which helper of this module's that is, for EditorClosed
};

// [ui] A socket to the helper for one more editor, starting `program` (an absolute
// path) when no helper of it runs, or when the running one is ending (idle for
// nearly its linger time, or gone). Nothing when no helper can be had.
std::optional<EditorConnection> ConnectEditor(const std::string& program);

// [ui] The editor of `connection` has closed its socket (or seen it close): when it
// was the helper's last, the helper's linger time starts.
void EditorClosed(const EditorConnection& connection);

// [ui] Whether the helper that served `connection` has ended (it died, or was let
// go), rather than hung up on that one editor (whose window went).
bool HelperEnded(const EditorConnection& connection);

// How an editor whose helper ended gets a new one: the first such editor starts it,
// the others join it. A new helper is started at most once per kHelperRestartPause
// for the whole module, and none after kMostHelperRestarts in a row that each ended
// within kHelperTrialTime of their start (or could not be started at all), until a
// host opens an editor anew (ConnectEditor).
inline constexpr std::chrono::milliseconds kHelperRestartPause{1000};
inline constexpr int kMostHelperRestarts = 3;
inline constexpr std::chrono::milliseconds kHelperTrialTime{30000};

struct Reconnection {
    std::optional<EditorConnection> connection;
    std::chrono::milliseconds retryIn{0};  // without a connection: ask again this much later
    bool givenUp = false;                  // without a connection: none is to be had any more
};

// [ui] A socket to a new helper (see above) for an editor whose helper ended.
Reconnection ReconnectEditor(const std::string& program);

// [ui] For tests only: the linger time of the helpers started from now on, in place
// of kBrowserLinger.
void SetHelperLingerForTesting(std::chrono::milliseconds linger);

}  // namespace cranzel::platform
