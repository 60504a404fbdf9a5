#pragma once
// UserGestures: the user's own presses on the page, each good for one opening of
// the desktop's browser.
//
// The engine marks a navigation or a new window as a user gesture whenever one is
// in progress, and it counts the plug-in's scripts as gestures too; one click then
// lets a page open as many windows as it likes, and a page that has the plug-in run
// scripts for it (it asks for the scope, say) would have a gesture whenever it
// wanted. So the helper notes each press (a mouse button, a key, a touch) that the
// window system delivers to the view before the engine sees it, and an opening must
// both be a gesture to the engine and take a press no earlier opening took, made
// within the last kPressLifetime.

#include <gtk/gtk.h>

namespace cranzel::webview {

class UserGestures {
public:
    // Long enough for a press to reach the page and its opening to come back, short
    // enough that a press the page let pass is not kept for a later, scripted one.
    static constexpr gint64 kPressLifetimeMicroseconds = G_USEC_PER_SEC;

    // [ui] Notes the presses on `view`, which must outlive this object.
    explicit UserGestures(GtkWidget* view);
    ~UserGestures();
    UserGestures(const UserGestures&) = delete;
    UserGestures& operator=(const UserGestures&) = delete;

    // [ui] Takes the last press for an opening: true at most once per press,
    // and only while the press is recent.
    bool Take();

private:
    static gboolean OnPress(GtkWidget* view, GdkEvent* event, gpointer self);

    GtkWidget* view_;
    gint64 pressedAt_ = 0;  // monotonic time of a press not taken yet; 0: none
};

}  // namespace cranzel::webview
