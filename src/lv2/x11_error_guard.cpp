#include "lv2/x11_error_guard.h"

namespace cranzel {
namespace {

// Set by the handler; only read and cleared on the UI thread around a guarded sync.
bool gErrorSeen = false;

int IgnoreError(Display*, XErrorEvent*) {
    gErrorSeen = true;
    return 0;
}

}  // namespace

X11ErrorGuard::X11ErrorGuard(Display* display) : display_(display), previous_(XSetErrorHandler(IgnoreError)) {
    gErrorSeen = false;
}

X11ErrorGuard::~X11ErrorGuard() {
    Sync();
    XSetErrorHandler(previous_);
}

bool X11ErrorGuard::Sync() {
    XSync(display_, False);  // every error of the requests made meanwhile arrives here
    return !gErrorSeen;
}

}  // namespace cranzel
