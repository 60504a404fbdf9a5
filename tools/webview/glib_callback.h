#pragma once
// GCallback from a function of any signature. GLib's own G_CALLBACK cast trips
// -Wcast-function-type; going through the generic function pointer type does not.

#include <glib-object.h>

namespace cranzel::webview {

template <class Function>
GCallback Callback(Function* function) {
    return reinterpret_cast<GCallback>(reinterpret_cast<void (*)()>(function));
}

}  // namespace cranzel::webview
