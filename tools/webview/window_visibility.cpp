/*
 * Tracks whether an X11 window is viewable by watching it and its ancestors. Construction installs
 * a GDK event filter, selects structure events up the parent chain and reports the first state.
 * After that, map, unmap and reparent events on a watched window lead to a fresh query of the
 * server, and the callback runs only when the answer differs from the last one.
 */
#include "window_visibility.h"

#include <algorithm>

#include <gdk/gdkx.h>

namespace cranzel::webview {

WindowVisibility::WindowVisibility(Window window, std::function<void(bool viewable)> onChange)
    : display_(GDK_DISPLAY_XDISPLAY(gdk_display_get_default())), window_(window), onChange_(std::move(onChange)) {
    gdk_window_add_filter(nullptr, &WindowVisibility::Filter, this);
    // Events are selected before the state is queried, so an ancestor unmapped in between still
    // sends an event that leads to another query.
    WatchAncestors();
    Update();
}

WindowVisibility::~WindowVisibility() {
    gdk_window_remove_filter(nullptr, &WindowVisibility::Filter, this);
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    // The parent's structure events are the browser window's too (it follows the
    // parent's size): only the windows further up are given back.
    for (std::size_t i = 1; i < ancestors_.size(); ++i) XSelectInput(display_, ancestors_[i], NoEventMask);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
}

void WindowVisibility::WatchAncestors() {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    // Ancestors belong to other clients and may vanish at any moment; without the trap, the
    // resulting X error would end the process.
    gdk_x11_display_error_trap_push(gdkDisplay);
    std::vector<Window> chain;
    for (Window current = window_;;) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display_, current, &root, &parent, &children, &count)) break;
        if (children) XFree(children);
        // With the window inside P, P inside H and H a child of the root, the chain becomes {P,
        // H}; directly under the root it stays empty.
        if (parent == 0 || parent == root) break;
        chain.push_back(parent);
        current = parent;
    }
    // The event mask is this client's own: what the host selects is not touched.
    for (Window ancestor : chain) XSelectInput(display_, ancestor, StructureNotifyMask);
    for (std::size_t i = 1; i < ancestors_.size(); ++i)
        if (std::find(chain.begin(), chain.end(), ancestors_[i]) == chain.end())
            XSelectInput(display_, ancestors_[i], NoEventMask);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    ancestors_ = std::move(chain);
}

void WindowVisibility::Update() {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    XWindowAttributes attributes{};
    // IsViewable requires every ancestor to be mapped too. A failed query counts as not viewable.
    const bool viewable = XGetWindowAttributes(display_, window_, &attributes) && attributes.map_state == IsViewable;
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    // Until known_ is set the first result always passes, even a false that equals the initial
    // viewable_.
    if (known_ && viewable == viewable_) return;
    known_ = true;
    viewable_ = viewable;
    if (onChange_) onChange_(viewable);
}

GdkFilterReturn WindowVisibility::Filter(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* visibility = static_cast<WindowVisibility*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    Window about = 0;
    switch (event->type) {
        case MapNotify: about = event->xmap.event; break;
        case UnmapNotify: about = event->xunmap.event; break;
        case ReparentNotify: about = event->xreparent.event; break;
        default: return GDK_FILTER_CONTINUE;
    }
    const auto& ancestors = visibility->ancestors_;
    const bool watched =
        about == visibility->window_ || std::find(ancestors.begin(), ancestors.end(), about) != ancestors.end();
    if (!watched) return GDK_FILTER_CONTINUE;
    // A reparent changes the chain itself, so it is rebuilt before the state is queried.
    if (event->type == ReparentNotify) visibility->WatchAncestors();
    visibility->Update();
    return GDK_FILTER_CONTINUE;
}

}  // namespace cranzel::webview
