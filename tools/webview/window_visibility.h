#pragma once
// WindowVisibility: whether the helper's window can be seen at all.
//
// Hosts hide an editor by unmapping their own window (or one further up) while the
// editor stays attached. The helper's window then stays mapped but becomes
// unviewable, and neither the X server nor GTK tells the helper: its page would go on
// drawing for nobody. So every window from the helper's parent up to (not including)
// the root is watched for map, unmap and reparent events, and whenever one of them
// changes the server is asked whether the helper's window is viewable.

#include <functional>
#include <vector>

#include <X11/Xlib.h>
#include <gdk/gdk.h>

namespace cranzel::webview {

class WindowVisibility {
public:
    // [ui] Watches `window` on the default GDK display and calls `onChange`
    // with whether it is viewable now, and again on every change.
    WindowVisibility(Window window, std::function<void(bool viewable)> onChange);
    ~WindowVisibility();
    WindowVisibility(const WindowVisibility&) = delete;
    WindowVisibility& operator=(const WindowVisibility&) = delete;

private:
    static GdkFilterReturn Filter(GdkXEvent* xevent, GdkEvent* event, gpointer self);
    void WatchAncestors();
    void Update();

    Display* display_;
    Window window_;
    std::function<void(bool)> onChange_;
    std::vector<Window> ancestors_;  // parent first, the root's child last
    bool viewable_ = false;
    bool known_ = false;
};

}  // namespace cranzel::webview
