#pragma once
// PageZoom: the page's zoom, exactly the factor the plug-in asks for. The plug-in
// sizes the browser in physical pixels at the editor's scale and asks for that same
// scale as the zoom, so the page keeps its CSS layout size and fills its window.
//
// Two things of the engine's own stand in the way, and this class undoes both:
//   1. WebKitGTK already zooms every page by the desktop's font DPI (gtk-xft-dpi,
//      from Xft.dpi) over 96. Left alone, that would zoom the page twice; the zoom
//      level set is the factor asked for divided by the engine's own.
//   2. A page zoom leaves window.devicePixelRatio at the device's scale, so a canvas
//      sized by it would be drawn at CSS resolution and stretched: blurred at 200 %.
//      A script at document start (and once in the current page on every change)
//      reports the device's scale times the zoom, as a browser that zooms by device
//      pixels does, and the page's canvases stay sharp.
//
// Threads: [ui].

#include <string>

#include <webkit2/webkit2.h>

namespace cranzel::webview {

class PageZoom {
public:
    // `view` and `content` (the view's user content manager) outlive this object.
    PageZoom(WebKitWebView* view, WebKitUserContentManager* content);
    ~PageZoom();
    PageZoom(const PageZoom&) = delete;
    PageZoom& operator=(const PageZoom&) = delete;

    // The factor between the page's CSS pixels and the window's pixels; ignored
    // unless positive and finite.
    void Set(double zoom);

private:
    void Apply();
    // The zoom WebKitGTK applies by itself: the font DPI over 96, 1 when unset.
    static double EngineScale();
    // The font DPI or the device's scale changed: both enter the zoom.
    static void OnScaleChanged(GObject* object, GParamSpec* spec, gpointer self);

    WebKitWebView* view_;
    WebKitUserContentManager* content_;
    WebKitUserScript* ratioScript_ = nullptr;
    std::string ratioSource_;
    double zoom_ = 1.0;
    GtkSettings* settings_ = nullptr;
};

}  // namespace cranzel::webview
