#include "user_gestures.h"

#include "glib_callback.h"

namespace cranzel::webview {

UserGestures::UserGestures(GtkWidget* view) : view_(view) {
    // Before the view's own handlers, which pass the event on to the page.
    g_signal_connect(view_, "button-press-event", Callback(&UserGestures::OnPress), this);
    g_signal_connect(view_, "key-press-event", Callback(&UserGestures::OnPress), this);
    g_signal_connect(view_, "touch-event", Callback(&UserGestures::OnPress), this);
}

UserGestures::~UserGestures() { g_signal_handlers_disconnect_by_data(view_, this); }

bool UserGestures::Take() {
    const gint64 pressedAt = pressedAt_;
    pressedAt_ = 0;
    return pressedAt != 0 && g_get_monotonic_time() - pressedAt <= kPressLifetimeMicroseconds;
}

gboolean UserGestures::OnPress(GtkWidget*, GdkEvent* event, gpointer self) {
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type == GDK_BUTTON_PRESS || type == GDK_KEY_PRESS || type == GDK_TOUCH_BEGIN)
        static_cast<UserGestures*>(self)->pressedAt_ = g_get_monotonic_time();
    return FALSE;  // the page gets the event as ever
}

}  // namespace cranzel::webview
