#include "browser_window.h"

#include <algorithm>

#include <gdk/gdkx.h>

#include "glib_callback.h"

namespace cranzel::webview {

BrowserWindow::BrowserWindow(std::function<void()> onParentGone) : onParentGone_(std::move(onParentGone)) {}

BrowserWindow::~BrowserWindow() {
    if (filterInstalled_) gdk_window_remove_filter(nullptr, &BrowserWindow::FilterParentEvents, this);
    if (window_) gtk_widget_destroy(window_);
    if (trapped_) {
        GdkDisplay* gdkDisplay = gdk_display_get_default();
        gdk_display_sync(gdkDisplay);
        gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    }
}

bool BrowserWindow::Embed(Window parent, GtkWidget* content) {
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(gdkDisplay)) return false;
    display_ = GDK_DISPLAY_XDISPLAY(gdkDisplay);
    parent_ = parent;

    // Learn the parent's size, and watch it for resizes and its end. The event mask is
    // this client's own: the host's selection on its window is not touched.
    gdk_x11_display_error_trap_push(gdkDisplay);
    // An event reports the last request of ours the server had handled: one about an
    // earlier window of this ID comes with a serial before this request's.
    watchedFrom_ = NextRequest(display_);
    XWindowAttributes attributes{};
    const Status known = XGetWindowAttributes(display_, parent_, &attributes);
    if (known) XSelectInput(display_, parent_, StructureNotifyMask);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0 || !known) return false;
    parentWidth_ = attributes.width;
    parentHeight_ = attributes.height;
    gdk_window_add_filter(nullptr, &BrowserWindow::FilterParentEvents, this);
    filterInstalled_ = true;

    window_ = gtk_window_new(GTK_WINDOW_POPUP);
    Hold(content);
    gtk_widget_realize(window_);
    own_ = gdk_x11_window_get_xid(gtk_widget_get_window(window_));

    gdk_x11_display_error_trap_push(gdkDisplay);
    XReparentWindow(display_, own_, parent_, 0, 0);
    XSync(display_, False);
    if (gdk_x11_display_error_trap_pop(gdkDisplay) != 0) return false;

    // From here on the host may destroy its window, and with it ours, at any moment:
    // a request that reaches a window already gone is no fault of the helper's.
    gdk_x11_display_error_trap_push(gdkDisplay);
    trapped_ = true;
    Apply();
    gtk_widget_show_all(window_);
    return true;
}

void BrowserWindow::Hold(GtkWidget* content) {
    gtk_container_add(GTK_CONTAINER(window_), content);
    gtk_widget_add_events(content, GDK_BUTTON_PRESS_MASK);
    g_signal_connect(content, "button-press-event", Callback(&BrowserWindow::OnButtonPress), this);
}

void BrowserWindow::SetContent(GtkWidget* content) {
    if (!window_) return;
    if (GtkWidget* held = gtk_bin_get_child(GTK_BIN(window_))) gtk_container_remove(GTK_CONTAINER(window_), held);
    Hold(content);
    gtk_widget_show(content);
}

void BrowserWindow::SetBounds(const std::array<int, 4>& bounds) {
    bounds_ = bounds;
    if (window_) Apply();
}

void BrowserWindow::Apply() {
    int x = bounds_[0];
    int y = bounds_[1];
    int width = bounds_[2] - bounds_[0];
    int height = bounds_[3] - bounds_[1];
    if (width <= 0 || height <= 0) {
        x = 0;
        y = 0;
        width = parentWidth_;
        height = parentHeight_;
    }
    // X refuses windows of no size.
    width = std::max(width, 1);
    height = std::max(height, 1);
    gtk_window_move(GTK_WINDOW(window_), x, y);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
}

GdkFilterReturn BrowserWindow::FilterParentEvents(GdkXEvent* xevent, GdkEvent*, gpointer self) {
    auto* window = static_cast<BrowserWindow*>(self);
    const auto* event = static_cast<const XEvent*>(xevent);
    if (event->xany.serial < window->watchedFrom_) return GDK_FILTER_CONTINUE;  // an earlier window's
    if (event->type == ConfigureNotify && event->xconfigure.window == window->parent_) {
        window->parentWidth_ = event->xconfigure.width;
        window->parentHeight_ = event->xconfigure.height;
        if (window->window_) window->Apply();
    } else if (event->type == DestroyNotify && event->xdestroywindow.window != 0 &&
               (event->xdestroywindow.window == window->own_ || event->xdestroywindow.window == window->parent_)) {
        // The server reports the destruction of our window (inside the parent's) before
        // the parent's own, and this filter sees it before the toolkit does.
        window->ParentGone();  // `window` may be gone now
    }
    return GDK_FILTER_CONTINUE;
}

void BrowserWindow::ParentGone() {
    if (!onParentGone_) return;
    const std::function<void()> gone = std::move(onParentGone_);
    onParentGone_ = nullptr;
    gone();
}

gboolean BrowserWindow::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self) {
    // A click on the page is the one moment the page may take the keyboard from the host.
    auto* window = static_cast<BrowserWindow*>(self);
    GdkDisplay* gdkDisplay = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdkDisplay);
    XSetInputFocus(window->display_, gdk_x11_window_get_xid(gtk_widget_get_window(window->window_)), RevertToParent,
                   event->time);
    gdk_x11_display_error_trap_pop_ignored(gdkDisplay);
    return FALSE;  // the page still gets the click
}

}  // namespace cranzel::webview
