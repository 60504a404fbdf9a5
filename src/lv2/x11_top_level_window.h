#pragma once
// X11TopLevelWindow: the external UI's own top-level window, on a display connection
// of its own, for hosts that show a plug-in's UI without embedding it. The editor's
// browser embeds into it as into a host's window. The window manager decorates it and
// offers the user to close it; the window asks to be told instead (WM_DELETE_WINDOW),
// and its owner decides. Its size is fixed, as the editor's is. Xlib stays inside the
// .cpp: its macros (None, Bool, KeyPress ...) would collide with the framework's names.

#include <memory>
#include <string>

namespace cranzel {

class X11TopLevelWindow {
public:
    using WindowId = unsigned long;  // an X11 Window

    // [ui] An unmapped window of `width` × `height` pixels named `title` (UTF-8),
    // known to the server when this returns (another process may embed into it at
    // once); null without a display.
    static std::unique_ptr<X11TopLevelWindow> Create(const std::string& title, int width, int height);
    ~X11TopLevelWindow();
    X11TopLevelWindow(const X11TopLevelWindow&) = delete;
    X11TopLevelWindow& operator=(const X11TopLevelWindow&) = delete;

    WindowId Id() const noexcept { return window_; }
    // [ui] Maps the window and raises it above the others.
    void Show();
    // [ui] Takes the window off the screen, withdrawn, as a window that goes for a
    // while tells the window manager.
    void Hide();
    // [ui] A new fixed size.
    void Resize(int width, int height);
    // [ui] Handles every event the connection has; true when the user asked to close
    // the window since the last call.
    bool DrainEvents();

private:
    struct Connection;
    X11TopLevelWindow(std::unique_ptr<Connection> connection, WindowId window);
    void FixSize(int width, int height);

    std::unique_ptr<Connection> connection_;
    WindowId window_;
};

}  // namespace cranzel
