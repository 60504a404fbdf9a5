#pragma once
// The display's resolution, as X11 desktop toolkits read it.

namespace cranzel::platform {

// 96 dots per inch is scale 1.
inline constexpr float kReferenceDpi = 96.0f;

// [ui] The Xft.dpi resource of the X server named by $DISPLAY (set by the desktop
// from the user's scaling setting), or kReferenceDpi when there is no display or no
// usable value. Opens and closes its own short connection to the server.
float DisplayDpi();

}  // namespace cranzel::platform
