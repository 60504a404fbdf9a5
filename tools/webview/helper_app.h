#pragma once
// HelperApp: the helper program, serving every editor of one plug-in module in the
// host process. Each editor arrives over the control socket as a socket of its own
// and gets a view of its own (EditorView); the views share one web context per user
// data folder (one network process).
//
// The helper ends when the plug-in closes the control socket, when the host process
// ends (watched through a process descriptor, whichever of the host's threads
// started the helper), and when it has had no editor for the linger time, so that an
// editor reopened soon after starts warm and an idle helper does not stay for good.
// An editor counts until the plug-in has closed its socket, so the plug-in, which
// reuses an idle helper only well within the linger time, never hands an editor to a
// helper that is ending.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include <glib.h>

#include "browser_context.h"
#include "control_link.h"
#include "editor_view.h"

namespace cranzel::webview {

class HelperApp {
public:
    // [ui] Serves the control socket `controlFd` for the process `host`.
    HelperApp(int controlFd, pid_t host, std::chrono::milliseconds linger);
    ~HelperApp();
    HelperApp(const HelperApp&) = delete;
    HelperApp& operator=(const HelperApp&) = delete;

    // [ui, after the loop ended] Whether something failed (rather than the
    // plug-in or the linger time ending the helper).
    bool Failed() const { return failed_; }
    // [ui] Whether the helper is to end (main's loop then need not start).
    bool Ending() const { return quitting_; }

private:
    static gboolean OnHostEnded(gint fd, GIOCondition condition, gpointer self);
    static gboolean OnLingerOver(gpointer self);
    static gboolean OnRetire(gpointer self);
    void AddEditor(int fd);
    void EditorEnded(EditorView* view);
    void RestartLingerIfIdle();
    BrowserContext& ContextFor(const std::string& userDataFolder);
    void Quit(bool failed);

    std::chrono::milliseconds linger_;
    // Before the views, which use them, so they go after them.
    std::map<std::string, std::unique_ptr<BrowserContext>> contexts_;
    std::vector<std::unique_ptr<EditorView>> views_;
    std::vector<std::unique_ptr<EditorView>> retired_;  // ended, destroyed from the loop
    ControlLink control_;
    int hostFd_ = -1;
    guint hostSource_ = 0;
    guint lingerSource_ = 0;
    guint retireSource_ = 0;
    bool failed_ = false;
    bool quitting_ = false;
};

}  // namespace cranzel::webview
