#include "platform/desktop_scale.h"

#include "platform/linux_display_dpi.h"

namespace cranzel::platform {

// Xft.dpi belongs to the X server, not to a window: every window gets the same scale.
float DesktopScale(void*) { return DisplayDpi() / kReferenceDpi; }

}  // namespace cranzel::platform
