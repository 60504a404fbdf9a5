// The desktop's scale on Windows: the DPI of the editor's window (its monitor's, for a
// per-monitor-aware host) over the reference 96, or the system's before there is a
// window. GetDpiForWindow and GetDpiForSystem are newer than some systems the module
// may load on, so both are looked up by name.

#include "platform/desktop_scale.h"

#include <cmath>

#include <windows.h>

#include "platform/win_display_dpi.h"

namespace cranzel::platform {

namespace {

constexpr float kReferenceDpi = 96.0f;

float ScaleOf(unsigned dpi) {
    const float scale = static_cast<float>(dpi) / kReferenceDpi;
    return dpi > 0 && std::isfinite(scale) ? scale : 1.0f;
}

}  // namespace

float DesktopScale(void* parent) {
    if (parent) return ScaleOf(WindowDpi(static_cast<HWND>(parent)));
    return ScaleOf(SystemDpi());
}

}  // namespace cranzel::platform
