/*
 * Runs a fixed-size top-level X11 window on its own display connection. Create sets title, class,
 * close protocol and size limits while the window is still unmapped, and Show and Hide then map
 * and withdraw it. A click on the close button only arrives as a message, which DrainEvents
 * reports to the caller; the window stays up until the owner hides or destroys it.
 */
#include "lv2/x11_top_level_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "lv2/x11_error_guard.h"

namespace cranzel {

// Keeps the two atoms interned in Create, so that DrainEvents can recognize a close message by
// comparing numbers, without asking the server.
struct X11TopLevelWindow::Connection {
    Display* display = nullptr;
    Atom protocols = 0;
    Atom deleteWindow = 0;
    ~Connection() {
        if (display) XCloseDisplay(display);  // also destroys what was left on the server
    }
};

namespace {

// Replaces the whole property with the text's bytes: format 8 makes the length a byte count, and
// the terminating null is not sent.
void SetUtf8Property(Display* display, Window window, const char* name, const std::string& text) {
    XChangeProperty(display, window, XInternAtom(display, name, False), XInternAtom(display, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// Window managers read the UTF-8 names; WM_NAME and WM_ICON_NAME as ICCCM has them
// (Latin-1, or compound text for what Latin-1 lacks) for the rest.
void SetTitle(Display* display, Window window, const std::string& title) {
    SetUtf8Property(display, window, "_NET_WM_NAME", title);
    SetUtf8Property(display, window, "_NET_WM_ICON_NAME", title);
    char* list[] = {const_cast<char*>(title.c_str())};
    XTextProperty text{};
    // A negative result means nothing was converted. A positive one counts characters that could
    // not be converted, and the text is still usable, so it is set too.
    if (Xutf8TextListToTextProperty(display, list, 1, XStdICCTextStyle, &text) >= Success) {
        XSetWMName(display, window, &text);
        XSetWMIconName(display, window, &text);
        XFree(text.value);
    }
}

}  // namespace

std::unique_ptr<X11TopLevelWindow> X11TopLevelWindow::Create(const std::string& title, int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto connection = std::make_unique<Connection>();
    connection->display = XOpenDisplay(nullptr);
    if (!connection->display) return nullptr;
    Display* display = connection->display;
    X11ErrorGuard guard(display);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    const Window window = XCreateWindow(display, RootWindow(display, screen), 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel, &attributes);
    if (window == 0) return nullptr;
    SetTitle(display, window, title);
    XClassHint classHint{const_cast<char*>("cranzel"), const_cast<char*>("Cranzel")};
    XSetClassHint(display, window, &classHint);
    connection->protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    connection->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Without this protocol a window manager typically ends the client's connection when the user
    // closes the window, instead of sending a message.
    XSetWMProtocols(display, window, &connection->deleteWindow, 1);
    std::unique_ptr<X11TopLevelWindow> made(new X11TopLevelWindow(std::move(connection), window));
    made->FixSize(width, height);
    if (!guard.Sync()) return nullptr;
    return made;
}

X11TopLevelWindow::X11TopLevelWindow(std::unique_ptr<Connection> connection, WindowId window)
    : connection_(std::move(connection)), window_(window) {}

X11TopLevelWindow::~X11TopLevelWindow() {
    X11ErrorGuard guard(connection_->display);
    XDestroyWindow(connection_->display, window_);
}

// Equal minimum and maximum leave no room to resize: 800 × 600 gives 800 to 800 and 600 to 600. It
// takes no guard of its own, so callers must hold one. If the hints cannot be allocated, the
// earlier limits stay.
void X11TopLevelWindow::FixSize(int width, int height) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(connection_->display, window_, hints);
    XFree(hints);
}

void X11TopLevelWindow::Show() {
    X11ErrorGuard guard(connection_->display);
    XMapRaised(connection_->display, window_);
}

void X11TopLevelWindow::Hide() {
    X11ErrorGuard guard(connection_->display);
    // Beyond unmapping, this sends the root window a synthetic UnmapNotify, so the window manager
    // drops the window even if it was iconified.
    XWithdrawWindow(connection_->display, window_, DefaultScreen(connection_->display));
}

void X11TopLevelWindow::Resize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    X11ErrorGuard guard(connection_->display);
    // The new limits go first: a window manager may hold a resize to the limits it knows, so
    // growing from 800 × 600 to 1000 × 700 could otherwise be cut back to 800 × 600.
    FixSize(width, height);
    XResizeWindow(connection_->display, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
}

// Reads on after a close message until the queue is empty, so several requests in one pass give a
// single true and the next call starts afresh.
bool X11TopLevelWindow::DrainEvents() {
    bool closeAsked = false;
    Display* display = connection_->display;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        // The protocol's atom travels in the first of the message's 32-bit items, which Xlib hands
        // over as longs; the type and format are checked before that item is read as an atom.
        if (event.type == ClientMessage && event.xclient.window == window_ &&
            event.xclient.message_type == connection_->protocols && event.xclient.format == 32 &&
            static_cast<Atom>(event.xclient.data.l[0]) == connection_->deleteWindow)
            closeAsked = true;
    }
    return closeAsked;
}

}  // namespace cranzel
