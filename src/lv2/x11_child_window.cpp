/*
 * Creates, resizes and destroys one black, borderless X11 window inside a given parent. Each
 * request runs under an X11ErrorGuard, whose destructor waits for the server, so an error from a
 * window that has already gone is absorbed there. The owner calls DrainEvents regularly to empty
 * the queue.
 */
#include "lv2/x11_child_window.h"

#include "lv2/x11_error_guard.h"

namespace cranzel {

struct X11ChildWindow::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);  // also destroys what was left on the server
    }
};

// Errors arrive asynchronously, so a nonzero ID from XCreateWindow proves nothing yet; a bad
// parent shows only at the guard's Sync. On every early return the Connection closes the display.
std::unique_ptr<X11ChildWindow> X11ChildWindow::Create(WindowId parent, int width, int height) {
    if (parent == 0 || width <= 0 || height <= 0) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    X11ErrorGuard guard(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, DefaultScreen(display));
    const Window window =
        XCreateWindow(display, parent, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                      CopyFromParent, InputOutput, CopyFromParent, CWBackPixel, &attributes);
    if (window == 0) return nullptr;
    XMapWindow(display, window);
    // Another process embeds into the window as soon as it learns its ID: it must exist.
    if (!guard.Sync()) return nullptr;
    return std::unique_ptr<X11ChildWindow>(new X11ChildWindow(std::move(connection), window));
}

X11ChildWindow::X11ChildWindow(std::unique_ptr<Connection> connection, WindowId window)
    : connection_(std::move(connection)), window_(window) {}

// The guard's final sync needs an open display: it ends with this body, before the connection_
// member is destroyed.
X11ChildWindow::~X11ChildWindow() {
    X11ErrorGuard guard(connection_->display);
    XDestroyWindow(connection_->display, window_);
}

void X11ChildWindow::Resize(int width, int height) {
    // The X server rejects a zero size, and a negative one would turn huge in the unsigned cast.
    if (width <= 0 || height <= 0) return;
    X11ErrorGuard guard(connection_->display);
    XResizeWindow(connection_->display, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11ChildWindow::DrainEvents() {
    // XNextEvent blocks on an empty queue, so XPending is asked before each call.
    while (XPending(connection_->display) > 0) {
        XEvent event;
        XNextEvent(connection_->display, &event);
    }
}

}  // namespace cranzel
