#pragma once
// X11ParentWindow: a top-level window on the test's display, standing in for the
// window a host gives the editor. It speaks no XEmbed, like most hosts' windows.

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace cranzel::test {

class X11ParentWindow {
public:
    // Opens its own connection to $DISPLAY; Valid() is false without a display.
    X11ParentWindow(int width = 1024, int height = 627);
    ~X11ParentWindow();
    X11ParentWindow(const X11ParentWindow&) = delete;
    X11ParentWindow& operator=(const X11ParentWindow&) = delete;

    bool Valid() const { return display_ && window_; }
    Display* XDisplay() const { return display_; }
    Window XWindow() const { return window_; }
    void* Handle() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(window_)); }

    struct Child {
        Window window = 0;
        int x = 0, y = 0, width = 0, height = 0;
        bool viewable = false;
        std::string name;  // WM_NAME, if it has one
    };
    // The window's direct children as the server sees them now.
    std::vector<Child> Children() const;
    // The colour (0xRRGGBB) of the window's pixel at (x, y) as it is on screen now.
    uint32_t PixelAt(int x, int y) const;
    // Gives the keyboard focus to this window; the window that has it now.
    void TakeFocus() const;
    Window FocusedWindow() const;
    void Resize(int width, int height) const;

private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

}  // namespace cranzel::test
