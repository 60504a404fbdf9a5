#pragma once
// Where the editor page draws what the pixel checks of the end-to-end and LV2 UI
// suites look at, at its default size of 1024 × 627, and how they find the browser's
// window.

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "screen_image.h"

namespace cranzel::test {

inline constexpr uint32_t kAccent = 0xffb23e;  // the lit segments of a control's ring
inline bool Lit(uint32_t pixel) { return NearColour(pixel, kAccent, 24); }

// The five control columns, one per control between the side margins below the
// scope, and the band of rows their rings lie in, clear of the name above and the
// value text below.
// `scale` gives the band on a page zoomed by it.
inline PixelRect RingBand(int column, double scale = 1.0) {
    constexpr double kMargin = 22, kGap = 12, kColumns = 5, kRingTop = 360, kRingBottom = 535;
    const double width = (1024.0 - 2 * kMargin - (kColumns - 1) * kGap) / kColumns;
    const double left = kMargin + column * (width + kGap);
    return {static_cast<int>(left * scale), static_cast<int>(kRingTop * scale), static_cast<int>(width * scale),
            static_cast<int>((kRingBottom - kRingTop) * scale)};
}

// The scope's drawing area.
inline constexpr PixelRect kScope{30, 120, 880, 200};

// Lit pixels within `radius` of a knob's centre: its ring, not the focus outline drawn
// around it once it is dragged.
inline int LitWithin(const ScreenImage& image, int cx, int cy, int radius) {
    int count = 0;
    for (int y = std::max(cy - radius, 0); y <= std::min(cy + radius, image.Height() - 1); ++y)
        for (int x = std::max(cx - radius, 0); x <= std::min(cx + radius, image.Width() - 1); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius && Lit(image.At(x, y))) ++count;
    return count;
}

// The deepest window named `name` below `window` (at least two levels down, so never
// a host's own top-level window of that name), or 0; `bestDepth` receives its depth.
inline Window FindDeepest(Display* display, Window window, const std::string& name, int depth, int& bestDepth) {
    Window found = 0;
    char* windowName = nullptr;
    if (depth > 1 && XFetchName(display, window, &windowName) && windowName) {
        if (name == windowName && depth > bestDepth) {
            found = window;
            bestDepth = depth;
        }
        XFree(windowName);
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i)
            if (Window deeper = FindDeepest(display, children[i], name, depth + 1, bestDepth)) found = deeper;
        if (children) XFree(children);
    }
    return found;
}

}  // namespace cranzel::test
