// Windows side of the desktop's scale: a placeholder at scale 1 until the web view
// host arrives; the monitor's DPI of `parent` (GetDpiForWindow, the system's DPI
// without a window) over 96 belongs here, and nowhere else.

#include "platform/desktop_scale.h"

namespace cranzel::platform {

float DesktopScale(void*) { return 1.0f; }

}  // namespace cranzel::platform
