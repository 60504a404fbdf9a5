#pragma once
// ControlLink: the helper's end of the plug-in's control socket, on the GLib main loop.
//
// The plug-in module keeps one helper for every editor of its process and hands it
// each new editor as a socket of that editor's own: one packet per editor on this
// sequenced-packet socket, carrying the editor's end as SCM_RIGHTS. Everything the
// editor says then travels over its own socket (see linux_webview_protocol.h), so no
// editor's messages can ever reach another. The control socket itself carries
// nothing else; its end means the plug-in no longer wants the helper (its module
// went, or its process ended).

#include <functional>

#include <glib.h>

namespace cranzel::webview {

class ControlLink {
public:
    // [ui] Takes over the connected socket `fd`. `onEditor` receives each
    // editor's socket (close-on-exec, its own to keep); `onClosed` runs once when the
    // plug-in closes its end or the socket breaks.
    ControlLink(int fd, std::function<void(int editorFd)> onEditor, std::function<void()> onClosed);
    ~ControlLink();
    ControlLink(const ControlLink&) = delete;
    ControlLink& operator=(const ControlLink&) = delete;

    // [ui] Whether a packet waits to be read: an editor on its way, which a
    // helper about to end for want of editors must still serve.
    bool HasPending() const;

private:
    static gboolean OnReadable(gint fd, GIOCondition condition, gpointer self);
    // Reads every packet there is; false once the socket has ended.
    bool ReceiveAll();

    int fd_;
    std::function<void(int)> onEditor_;
    std::function<void()> onClosed_;
    guint source_ = 0;
};

}  // namespace cranzel::webview
