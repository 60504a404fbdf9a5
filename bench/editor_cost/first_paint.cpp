/*
 * Detects an editor's first frame by its pixels, counting those near one orange in the top left
 * corner of the window. TimeOpening sends the command, then polls Painted until it holds or 30
 * seconds have gone. Both use the connection opened by the constructor, so Valid() must hold
 * first.
 */
#include "first_paint.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

namespace cranzel::bench {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

PaintWatch::PaintWatch(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

PaintWatch::~PaintWatch() {
    if (display_) XCloseDisplay(display_);
}

bool PaintWatch::Painted(Window window) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) return false;
    // XGetImage fails with BadMatch when the rectangle leaves the window, so a smaller window
    // shrinks it.
    const int width = std::min(attributes.width, 420);
    const int height = std::min(attributes.height, 90);
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                              AllPlanes, ZPixmap);
    if (!image) return false;
    int accent = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const int r = static_cast<int>((pixel >> 16) & 0xff), g = static_cast<int>((pixel >> 8) & 0xff),
                      b = static_cast<int>(pixel & 0xff);
            // Antialiased edges still count: (240, 160, 48) is off by 15, 18 and 14.
            if (std::abs(r - 0xff) < 40 && std::abs(g - 0xb2) < 40 && std::abs(b - 0x3e) < 50) ++accent;
        }
    XDestroyImage(image);
    return accent > 40;
}

std::optional<double> PaintWatch::TimeOpening(test::HostProcess& host, const std::string& command, Window window) {
    // Started before the command is sent, so the host's own time to answer is included.
    const auto start = Clock::now();
    if (!host.Command(command).ok) return std::nullopt;
    const auto deadline = start + 30s;
    while (Clock::now() < deadline) {
        if (Painted(window)) return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(2ms);
    }
    return std::nullopt;
}

}  // namespace cranzel::bench
