#include "platform/linux_display_dpi.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace cranzel::platform {

float DisplayDpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return kReferenceDpi;

    float dpi = kReferenceDpi;
    // The resource string is the server's RESOURCE_MANAGER property: the desktop
    // publishes its scaling there, whatever the screen's physical size claims.
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase database = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr && type &&
                std::strcmp(type, "String") == 0) {
                // from_chars: the host's locale must not decide what "96.5" means.
                const char* text = value.addr;
                double parsed = 0.0;
                const auto [end, error] = std::from_chars(text, text + std::strlen(text), parsed);
                if (error == std::errc{} && end != text && std::isfinite(parsed) && parsed >= 24.0 && parsed <= 2400.0)
                    dpi = static_cast<float>(parsed);
            }
            XrmDestroyDatabase(database);
        }
    }
    XCloseDisplay(display);
    return dpi;
}

}  // namespace cranzel::platform
