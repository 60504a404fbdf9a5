#include "lv2/x11_child_window.h"

#include <X11/Xlib.h>

namespace cranzel {
namespace {

// Set by the handler; only read and cleared on the UI thread around a guarded sync.
bool gErrorSeen = false;

int IgnoreError(Display*, XErrorEvent*) {
    gErrorSeen = true;
    return 0;
}

// While it exists, X errors (the parent or the window destroyed by the host before
// the UI is told) are ignored instead of reaching Xlib's default handler, which
// would end the host's process. The handler is process-wide, so it is held only
// around the UI's own requests and their round trip, on the UI thread.
class IgnoreXErrors {
public:
    explicit IgnoreXErrors(Display* display) : display_(display), previous_(XSetErrorHandler(IgnoreError)) {
        gErrorSeen = false;
    }
    ~IgnoreXErrors() {
        Sync();
        XSetErrorHandler(previous_);
    }
    // Waits for the server to have handled every request so far; true when none failed.
    bool Sync() {
        XSync(display_, False);  // every error of the requests made meanwhile arrives here
        return !gErrorSeen;
    }
    IgnoreXErrors(const IgnoreXErrors&) = delete;
    IgnoreXErrors& operator=(const IgnoreXErrors&) = delete;

private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace

struct X11ChildWindow::Connection {
    Display* display = nullptr;
    ~Connection() {
        if (display) XCloseDisplay(display);  // also destroys what was left on the server
    }
};

std::unique_ptr<X11ChildWindow> X11ChildWindow::Create(WindowId parent, int width, int height) {
    if (parent == 0 || width <= 0 || height <= 0) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    IgnoreXErrors guard(display);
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

X11ChildWindow::~X11ChildWindow() {
    IgnoreXErrors guard(connection_->display);
    XDestroyWindow(connection_->display, window_);
}

void X11ChildWindow::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    IgnoreXErrors guard(connection_->display);
    XResizeWindow(connection_->display, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

void X11ChildWindow::DrainEvents() {
    while (XPending(connection_->display) > 0) {
        XEvent event;
        XNextEvent(connection_->display, &event);
    }
}

}  // namespace cranzel
