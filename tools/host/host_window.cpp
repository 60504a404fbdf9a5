/*
 * Wraps one X11 window on a display connection of its own. Open creates and maps it; the other
 * calls change it through that connection and flush, so requests do not wait in Xlib's buffer. A
 * window_ of 0 means the window is destroyed while the connection lives on, and the calls that
 * change the window then do nothing. The run loop's owner drains incoming events through
 * ProcessEvents.
 */
#include "host_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace cranzel::host {

std::unique_ptr<HostWindow> HostWindow::Open(int slot, int width, int height, const std::string& title,
                                             std::string& error) {
    std::unique_ptr<HostWindow> window(new HostWindow());
    window->display_ = XOpenDisplay(nullptr);
    if (!window->display_) {
        error = "cannot open the X display (is DISPLAY set?)";
        return nullptr;
    }
    Display* display = window->display_;
    const int screen = DefaultScreen(display);
    // The inner max avoids a division by zero, the outer one keeps at least one column when the
    // window is wider than the screen; rows work alike.
    const int columns = std::max(1, DisplayWidth(display, screen) / std::max(1, width));
    const int rows = std::max(1, DisplayHeight(display, screen) / std::max(1, height));
    // On a 1920 by 1080 screen, windows of 800 by 500 give 2 columns and 2 rows: slot 3 lands at
    // (800, 500), and slot 4 wraps to cell 0 at the corner.
    const int cell = slot % (columns * rows);
    const int x = (cell % columns) * width;
    const int y = (cell / columns) * height;
    window->width_ = width;
    window->height_ = height;
    window->window_ =
        XCreateSimpleWindow(display, RootWindow(display, screen), x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), 0, BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window->window_, title.c_str());
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    XChangeProperty(display, window->window_, XInternAtom(display, "_NET_WM_NAME", False), utf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    // With this protocol registered the window manager sends a message when the user closes the
    // window, instead of cutting the connection; ProcessEvents looks for it.
    window->deleteWindow_ = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, window->window_, &window->deleteWindow_, 1);
    XSelectInput(display, window->window_, StructureNotifyMask);
    window->SetSizeHints(true);
    XMapWindow(display, window->window_);
    // Waits until the server has handled the requests, so the window exists before its ID is used
    // over another connection.
    XSync(display, False);
    return window;
}

HostWindow::~HostWindow() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

int HostWindow::ConnectionFd() const noexcept { return ConnectionNumber(display_); }

void HostWindow::SetSizeHints(bool fixed) {
    if (!window_) return;
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    // Equal minimum and maximum sizes pin the window; with no flags set the sizes below are
    // ignored and the window is free to change.
    hints->flags = fixed ? (PMinSize | PMaxSize) : 0;
    hints->min_width = hints->max_width = width_;
    hints->min_height = hints->max_height = height_;
    XSetWMNormalHints(display_, window_, hints);
    XFree(hints);
}

void HostWindow::Resize(int width, int height, bool fixed) {
    if (!window_ || width <= 0 || height <= 0) return;
    // Stored first because SetSizeHints reads them. The hints go out before the resize, as a
    // window manager could otherwise hold the window to the old fixed size.
    width_ = width;
    height_ = height;
    SetSizeHints(fixed);
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display_);
}

void HostWindow::SetMapped(bool mapped) {
    if (!window_) return;
    if (mapped)
        XMapWindow(display_, window_);
    else
        XUnmapWindow(display_, window_);
    XFlush(display_);
}

void HostWindow::Raise() {
    if (!window_) return;
    XRaiseWindow(display_, window_);
    XFlush(display_);
}

void HostWindow::Destroy() {
    if (!window_) return;
    XDestroyWindow(display_, window_);
    // Ensures the server has destroyed the window before the caller goes on, as DropWindow does by
    // closing the editor next.
    XSync(display_, False);
    window_ = 0;
}

void HostWindow::ProcessEvents(const std::function<void()>& onClose) {
    // Drains the queue completely: events Xlib has already read no longer make the descriptor
    // readable. Events other than the close message are discarded. The loop goes on after onClose,
    // so the callback must not destroy this object.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == ClientMessage && event.xclient.window == window_ &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow_) {
            if (onClose) onClose();
        }
    }
}

}  // namespace cranzel::host
