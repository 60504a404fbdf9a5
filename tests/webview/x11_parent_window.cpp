/*
 * Keeps one black top-level window on a display connection of its own and asks the X server about
 * it: its children, a pixel, the keyboard focus. The constructor leaves both handles null when no
 * display opens. The destructor copes with that, but the other methods use the handles unchecked,
 * so Valid() must hold before they are called. The methods that change the window or the focus end
 * with XSync, so the server has handled the request before the caller goes on.
 */
#include "x11_parent_window.h"

#include <X11/Xutil.h>

namespace cranzel::test {

namespace {

// Xlib's default handler ends the process on a protocol error; with this one the failed request
// simply reports failure to its caller.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

X11ParentWindow::X11ParentWindow(int width, int height) {
    display_ = XOpenDisplay(nullptr);
    if (!display_) return;
    const int screen = DefaultScreen(display_);
    window_ = XCreateSimpleWindow(display_, RootWindow(display_, screen), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), 0, BlackPixel(display_, screen),
                                  BlackPixel(display_, screen));
    XMapWindow(display_, window_);
    XSync(display_, False);
}

X11ParentWindow::~X11ParentWindow() {
    if (!display_) return;
    if (window_) XDestroyWindow(display_, window_);
    XCloseDisplay(display_);
}

std::vector<X11ParentWindow::Child> X11ParentWindow::Children() const {
    std::vector<Child> children;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    XSync(display_, False);
    if (!XQueryTree(display_, window_, &root, &parent, &list, &count)) return children;
    // The children are the helper's windows, which go whenever the helper does (killed,
    // say): one gone between the two requests is simply not listed.
    const auto previous = XSetErrorHandler(&IgnoreErrors);
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display_, list[i], &attributes)) continue;
        char* name = nullptr;
        // A child without a name, or one gone since its attributes were read, leaves the pointer
        // null and is listed with an empty name.
        XFetchName(display_, list[i], &name);
        children.push_back({list[i], attributes.x, attributes.y, attributes.width, attributes.height,
                            attributes.map_state == IsViewable, name ? name : ""});
        if (name) XFree(name);
    }
    // Brings in errors still under way while IgnoreErrors is installed; the handler is
    // process-wide, so the previous one must come back afterwards.
    XSync(display_, False);
    XSetErrorHandler(previous);
    if (list) XFree(list);
    return children;
}

uint32_t X11ParentWindow::PixelAt(int x, int y) const {
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    // Drops whatever lies above the low 24 bits: 0xFF102030 becomes 0x102030.
    return static_cast<uint32_t>(pixel & 0xFFFFFF);
}

void X11ParentWindow::TakeFocus() const {
    XSetInputFocus(display_, window_, RevertToParent, CurrentTime);
    XSync(display_, False);
}

Window X11ParentWindow::FocusedWindow() const {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    return focus;
}

void X11ParentWindow::Resize(int width, int height) const {
    XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display_, False);
}

}  // namespace cranzel::test
