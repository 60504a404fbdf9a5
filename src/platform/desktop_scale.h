#pragma once
// The desktop's scale for the editor: how many physical pixels the user's desktop
// gives one logical pixel in the window the editor lives in (1 at 96 dots per inch).
// The editor's scale (framework/editor_scale.h) falls back to it while the host has
// set no content scale factor of its own.
//
// On Linux the desktop publishes its scaling as the X resource Xft.dpi, one value per
// X server, so the window does not matter there. On Windows it is the DPI of the
// window's monitor (GetDpiForWindow), or the system's DPI before there is a window.

namespace cranzel::platform {

// [ui] The scale for content inside `parent` (the window the host gave the editor),
// or for the desktop as a whole when `parent` is null; 1 when it cannot be learned.
// Always positive and finite. May ask the window system, so callers keep the answer.
float DesktopScale(void* parent);

}  // namespace cranzel::platform
