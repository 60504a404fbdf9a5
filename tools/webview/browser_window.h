#pragma once
// BrowserWindow: the helper's X11 window inside the host's window.
//
// The host's window does not speak XEmbed, so the helper makes a popup window (no
// window manager decoration, never given focus by the window manager), realizes it
// and reparents it into the host's window itself. It follows the bounds the plug-in
// sends; without bounds it fills the host's window and follows its size. It takes
// the keyboard focus only when the page is clicked.
//
// The host may destroy its window, and the server ours with it, at any moment. The
// toolkit must never learn of that on its own: it would warn that its window was
// destroyed behind its back and tear down widgets the helper still holds, which the
// helper would then destroy a second time. So the helper hears of it first (the
// destruction of its own window reaches this object's event filter before the
// toolkit's handling of it) and the owner ends the window then and there.
//
// Window IDs come back: a host (or an LV2 UI, which has a display connection of its
// own per window) may hand the next editor a window with the ID of one destroyed just
// before, while the news of that destruction still waits in the helper's queue. Only
// what the server reported after the helper began to watch the parent counts.

#include <array>
#include <functional>

#include <X11/Xlib.h>
#include <gtk/gtk.h>

namespace cranzel::webview {

class BrowserWindow {
public:
    // [ui] `onParentGone` runs once when the host destroys its window (or the
    // server ours with it); the owner destroys this object from inside it, before
    // it returns, and with it everything the window holds.
    explicit BrowserWindow(std::function<void()> onParentGone);
    ~BrowserWindow();
    BrowserWindow(const BrowserWindow&) = delete;
    BrowserWindow& operator=(const BrowserWindow&) = delete;

    // [ui] Puts `content` into a new window inside `parent`; false when the
    // parent window does not exist (or the X server refused).
    bool Embed(Window parent, GtkWidget* content);

    // [ui] Shows `content` in place of what the window holds (a page that moved
    // to a new view); nothing before Embed.
    void SetContent(GtkWidget* content);
    // [ui] Places the window at [left, top, right, bottom) of the parent; an
    // empty rectangle means "fill the parent".
    void SetBounds(const std::array<int, 4>& bounds);

private:
    static GdkFilterReturn FilterParentEvents(GdkXEvent* xevent, GdkEvent* event, gpointer self);
    static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer self);
    void Apply();
    void Hold(GtkWidget* content);
    void ParentGone();

    std::function<void()> onParentGone_;
    GtkWidget* window_ = nullptr;
    Display* display_ = nullptr;
    Window parent_ = 0;
    Window own_ = 0;                 // the X window of window_, once realized
    unsigned long watchedFrom_ = 0;  // the request serial from which events of parent_ are its own
    std::array<int, 4> bounds_{};
    int parentWidth_ = 0;
    int parentHeight_ = 0;
    bool filterInstalled_ = false;
    bool trapped_ = false;  // X errors are ignored while the window lives in the host's
};

}  // namespace cranzel::webview
