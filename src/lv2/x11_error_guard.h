#pragma once
// X11ErrorGuard: while it exists, X errors of the UI's own requests (a window the host
// or the server destroyed before the UI was told) are ignored instead of reaching
// Xlib's default handler, which would end the host's process. The handler is
// process-wide, so a guard is held only around the UI's own requests and their round
// trip, on the UI thread. For the UIs' X11 files only: Xlib's macros (None, Bool,
// KeyPress ...) would collide with the framework's names anywhere else.

#include <X11/Xlib.h>

namespace cranzel {

class X11ErrorGuard {
public:
    // [ui]
    explicit X11ErrorGuard(Display* display);
    // Waits for the server to have handled the requests, then restores the handler.
    ~X11ErrorGuard();
    X11ErrorGuard(const X11ErrorGuard&) = delete;
    X11ErrorGuard& operator=(const X11ErrorGuard&) = delete;

    // [ui] Waits for the server to have handled every request so far; true when none failed.
    bool Sync();

private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace cranzel
