#pragma once
// The UI's own X11 window inside the parent window an LV2 host gives it, on a
// display connection of its own. Xlib stays inside the .cpp: its macros (None, Bool,
// KeyPress ...) would collide with the framework's names.

#include <cstdint>
#include <memory>

namespace cranzel {

class X11ChildWindow {
public:
    using WindowId = unsigned long;  // an X11 Window

    // [ui] A mapped child of `parent`, known to the server when this returns (another
    // process may embed into it at once); null without a display or a parent.
    static std::unique_ptr<X11ChildWindow> Create(WindowId parent, int width, int height);
    ~X11ChildWindow();
    X11ChildWindow(const X11ChildWindow&) = delete;
    X11ChildWindow& operator=(const X11ChildWindow&) = delete;

    WindowId Id() const noexcept { return window_; }
    // [ui]
    void Resize(int width, int height);
    // [ui] Empties the connection's event queue (nothing is selected, but the server
    // may still send some).
    void DrainEvents();

private:
    struct Connection;
    X11ChildWindow(std::unique_ptr<Connection> connection, WindowId window);

    std::unique_ptr<Connection> connection_;
    WindowId window_;
};

}  // namespace cranzel
