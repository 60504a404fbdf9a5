/*
 * Keeps two things in step with the zoom asked for: the web view's zoom level and the
 * window.devicePixelRatio the page reads. Set and both change signals end in Apply, which works
 * everything out anew from zoom_ and the current scales, so their order does not matter. The
 * script text last installed is kept, to tell whether the page needs an update.
 */
#include "page_zoom.h"

#include <charconv>
#include <cmath>

#include "glib_callback.h"

namespace cranzel::webview {
namespace {

constexpr double kReferenceDpi = 96.0;
constexpr double kXftDpiUnit = 1024.0;  // gtk-xft-dpi counts 1/1024 dots per inch

// std::to_chars writes a point whatever the locale; a decimal comma would break the script built
// from this text. The buffer holds the longest shortest-form double with room to spare.
std::string NumberText(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

PageZoom::PageZoom(WebKitWebView* view, WebKitUserContentManager* content) : view_(view), content_(content) {
    settings_ = gtk_settings_get_default();
    if (settings_) {
        g_object_ref(settings_);
        g_signal_connect(settings_, "notify::gtk-xft-dpi", Callback(&PageZoom::OnScaleChanged), this);
    }
    // The device's scale is known once the view is on a screen, and may change there.
    g_signal_connect(view_, "notify::scale-factor", Callback(&PageZoom::OnScaleChanged), this);
    Apply();
}

// The view and the settings outlive this object, and their handlers carry `this`, so they have to
// be disconnected here.
PageZoom::~PageZoom() {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (settings_) {
        g_signal_handlers_disconnect_by_data(settings_, this);
        g_object_unref(settings_);
    }
    if (ratioScript_) webkit_user_script_unref(ratioScript_);
}

void PageZoom::Set(double zoom) {
    // Written as a negation so that NaN, which fails every comparison, is refused too.
    if (!(zoom > 0.0) || !std::isfinite(zoom)) return;
    zoom_ = zoom;
    Apply();
}

double PageZoom::EngineScale() {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return 1.0;
    gint dpi = -1;
    g_object_get(settings, "gtk-xft-dpi", &dpi, nullptr);
    // At 144 dots per inch the setting is 147456, and 147456 / 1024 / 96 gives 1.5.
    return dpi > 0 ? dpi / kXftDpiUnit / kReferenceDpi : 1.0;
}

void PageZoom::OnScaleChanged(GObject*, GParamSpec*, gpointer self) { static_cast<PageZoom*>(self)->Apply(); }

void PageZoom::Apply() {
    // With a zoom of 2 asked for and an engine scale of 1.5 the level is 1.33, and the two
    // multiply back to 2.
    webkit_web_view_set_zoom_level(view_, zoom_ / EngineScale());

    const double ratio = gtk_widget_get_scale_factor(GTK_WIDGET(view_)) * zoom_;
    // `configurable` lets a later script define the property again in the same window; without it
    // the second definition would throw.
    const std::string source = "Object.defineProperty(window, 'devicePixelRatio', {get: function() { return " +
                               NumberText(ratio) + "; }, configurable: true});";
    // The font DPI is not part of the ratio, so a change of it alone sets the zoom level above and
    // stops here.
    if (source == ratioSource_) return;
    const bool changed = !ratioSource_.empty();
    ratioSource_ = source;
    if (ratioScript_) {
        webkit_user_content_manager_remove_script(content_, ratioScript_);
        webkit_user_script_unref(ratioScript_);
    }
    ratioScript_ = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, ratioScript_);
    if (!changed) return;
    // The page shown now ran the old script: tell it, and let it refit its canvases.
    const std::string update = source + " window.dispatchEvent(new Event('resize'));";
    webkit_web_view_evaluate_javascript(view_, update.c_str(), static_cast<gssize>(update.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
}

}  // namespace cranzel::webview
