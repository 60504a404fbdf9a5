#pragma once
// XObserver: the test's own connection to the display, from which it watches the
// host's window from outside as a user (or a window list) would: the windows inside
// it, their names, their pixels; and through the XTest extension it moves the
// pointer and presses the button like a real user.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "screen_image.h"

namespace cranzel::test {

class XObserver {
public:
    static constexpr std::chrono::milliseconds kTimeout{30000};

    explicit XObserver(const std::string& display);
    ~XObserver();
    XObserver(const XObserver&) = delete;
    XObserver& operator=(const XObserver&) = delete;

    bool Valid() const { return display_ != nullptr; }
    bool HasXTest() const { return hasXTest_; }

    // Wakes the observer whenever a window appears inside `host` or changes a property.
    void Watch(Window host);
    // The windows directly inside `window`, bottom first.
    std::vector<Window> Children(Window window);
    // The first window inside `host` (the browser's), or 0; watched for name changes.
    Window BrowserWindow(Window host);
    // The window's name: _NET_WM_NAME (UTF-8) when it has one, else WM_NAME.
    std::string Name(Window window);
    // The name of the browser window inside `host` (empty while there is none).
    std::string BrowserName(Window host);

    // Returns once `done` holds (true) or after `timeout` (false). It wakes on every
    // X event it watches and looks again at least every 50 ms, for conditions (such
    // as pixels) that raise no event.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);

    // Where `window` is inside its parent and how large it is; empty (width 0) when
    // it is gone.
    PixelRect Geometry(Window window);

    // The window's pixels as they are on the screen now.
    ScreenImage Capture(Window window);

    // A press of the left button at `from`, a move to `to` in `steps` steps, a release;
    // window coordinates. Each step is flushed to the server before the next.
    void Drag(Window window, int fromX, int fromY, int toX, int toY, int steps);

private:
    void MovePointer(Window window, int x, int y);
    void Drain();

    Display* display_ = nullptr;
    bool hasXTest_ = false;
    Window watchedBrowser_ = 0;
};

}  // namespace cranzel::test
