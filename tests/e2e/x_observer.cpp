/*
 * Looks at another client's windows over a private Xlib connection and feeds it synthetic pointer
 * input. The constructor opens the connection and the other methods use it unchecked, so Valid()
 * has to hold before they are called. Watch and BrowserWindow subscribe to events, and WaitFor
 * sleeps on the connection until one arrives or a short pause ends. Events only wake it: their
 * content is thrown away and the condition queries the server afresh.
 */
#include "x_observer.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <poll.h>

#include <algorithm>

namespace cranzel::test {
namespace {
using Clock = std::chrono::steady_clock;
constexpr std::chrono::milliseconds kLookAgain{50};

// Windows of another client can go at any moment; their errors mean "gone".
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

XObserver::XObserver(const std::string& display) {
    display_ = XOpenDisplay(display.c_str());
    if (!display_) return;
    // The handler is process-wide, not tied to this display. Xlib's default one exits the process,
    // so a window vanishing between two requests would end the test run.
    XSetErrorHandler(&IgnoreErrors);
    int event = 0, error = 0, major = 0, minor = 0;
    hasXTest_ = XTestQueryExtension(display_, &event, &error, &major, &minor) != 0;
}

XObserver::~XObserver() {
    if (display_) XCloseDisplay(display_);
}

void XObserver::Watch(Window host) {
    XSelectInput(display_, host, SubstructureNotifyMask | StructureNotifyMask);
    // The round trip puts the selection in force before returning, so a window created afterwards
    // is reported.
    XSync(display_, False);
}

std::vector<Window> XObserver::Children(Window window) {
    std::vector<Window> children;
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned count = 0;
    // A failed query leaves the result empty. The list belongs to Xlib's allocator, hence the copy
    // and XFree.
    if (XQueryTree(display_, window, &root, &parent, &list, &count)) children.assign(list, list + count);
    if (list) XFree(list);
    return children;
}

Window XObserver::BrowserWindow(Window host) {
    const std::vector<Window> children = Children(host);
    const Window browser = children.empty() ? 0 : children.front();
    // Each new window id is subscribed once; a browser that replaces an earlier one has another id
    // and is subscribed in turn.
    if (browser && browser != watchedBrowser_) {
        // Watch first, then read: a change between the two still wakes the waiter.
        XSelectInput(display_, browser, PropertyChangeMask | StructureNotifyMask);
        XSync(display_, False);
        watchedBrowser_ = browser;
    }
    return browser;
}

std::string XObserver::Name(Window window) {
    const Atom netName = XInternAtom(display_, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string name;
    // The length is in 32-bit units, so 1 << 20 allows 4 MiB. A property of another type also
    // returns Success, which is why type and format are checked before the bytes are used.
    if (XGetWindowProperty(display_, window, netName, 0, 1 << 20, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data && type == utf8 && format == 8) {
        name.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
        return name;
    }
    if (data) XFree(data);
    char* plain = nullptr;
    if (XFetchName(display_, window, &plain) && plain) {
        name = plain;
        XFree(plain);
    }
    return name;
}

std::string XObserver::BrowserName(Window host) {
    const Window browser = BrowserWindow(host);
    return browser ? Name(browser) : std::string();
}

void XObserver::Drain() {
    // XPending flushes pending requests and counts what has arrived, so XNextEvent never blocks
    // here.
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
    }
}

bool XObserver::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        // Events already read into Xlib's queue no longer make the socket readable, so they are
        // drained before sleeping. The condition is tested before the deadline, hence at least
        // once even with a zero timeout.
        Drain();
        if (done()) return true;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        pollfd p{ConnectionNumber(display_), POLLIN, 0};
        poll(&p, 1, static_cast<int>(std::min(left, kLookAgain).count()));
    }
}

PixelRect XObserver::Geometry(Window window) {
    XWindowAttributes attributes{};
    if (!window || !XGetWindowAttributes(display_, window, &attributes)) return {};
    return {attributes.x, attributes.y, attributes.width, attributes.height};
}

ScreenImage XObserver::Capture(Window window) {
    XWindowAttributes attributes{};
    // XGetImage fails on a window that is not viewable.
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return {};
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) return {};
    std::vector<uint32_t> pixels(static_cast<std::size_t>(attributes.width) * attributes.height);
    // Rows follow one another: at width 10, pixel (2, 1) lands at index 12. The mask keeps the low
    // 24 bits.
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x)
            pixels[static_cast<std::size_t>(y) * attributes.width + x] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    XDestroyImage(image);
    return ScreenImage(attributes.width, attributes.height, std::move(pixels));
}

void XObserver::MovePointer(Window window, int x, int y) {
    int rootX = 0, rootY = 0;
    Window child = 0;
    // XTest moves the pointer in root coordinates, so the window's position is looked up anew for
    // every move.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, DefaultScreen(display_), rootX, rootY, CurrentTime);
    XSync(display_, False);
}

void XObserver::Drag(Window window, int fromX, int fromY, int toX, int toY, int steps) {
    MovePointer(window, fromX, fromY);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XSync(display_, False);
    // Multiplying before dividing makes the last step land exactly on the target: 10 to 20 in 4
    // steps gives 12, 15, 17, 20.
    for (int step = 1; step <= steps; ++step)
        MovePointer(window, fromX + (toX - fromX) * step / steps, fromY + (toY - fromY) * step / steps);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

}  // namespace cranzel::test
