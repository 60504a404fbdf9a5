#pragma once
// HostWindow: the host's own top-level X11 window, the parent of the editor. It has
// its own connection to the display, keeps the size the editor asks for and tells
// its owner when the user closes it.

#include <X11/Xlib.h>

#include <functional>
#include <memory>
#include <string>

namespace cranzel::host {

class HostWindow {
public:
    // [ui] Opens $DISPLAY and maps a window of `width` × `height` named `title`; null
    // with a reason in `error` when there is no display. A host with several windows
    // gives each a `slot`: they are laid out left to right and top to bottom in a grid
    // of cells of that size across the screen, from the top left corner (slot 0), and
    // start overlapping only when the screen has too few cells.
    static std::unique_ptr<HostWindow> Open(int slot, int width, int height, const std::string& title,
                                            std::string& error);
    ~HostWindow();
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;

    Window XWindow() const noexcept { return window_; }
    // The descriptor the run loop watches for X events.
    int ConnectionFd() const noexcept;

    // [ui] Gives the window this size (and, when `fixed`, only this size).
    void Resize(int width, int height, bool fixed);
    // [ui] Maps or unmaps the window, as hosts hide an editor's window while keeping
    // the editor attached to it.
    void SetMapped(bool mapped);
    // [ui] Puts the window above the host's others, as hosts bring an editor's window
    // to the front when they open it.
    void Raise();
    // [ui] Destroys the window, as a host closing a session destroys its windows
    // whatever they still hold; the object stays, without a window (XWindow() 0).
    void Destroy();
    // [ui] Handles every event the connection has; `onClose` runs when the window
    // manager asks the window to close.
    void ProcessEvents(const std::function<void()>& onClose);
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }

private:
    HostWindow() = default;
    void SetSizeHints(bool fixed);

    Display* display_ = nullptr;
    Window window_ = 0;
    Atom deleteWindow_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace cranzel::host
