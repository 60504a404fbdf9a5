/*
 * Answers DPI queries through user32 functions resolved at run time, each cached in a pointer that
 * stays null until a query finds its function.
 */
#include "platform/win_display_dpi.h"

namespace cranzel::platform {

namespace {

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
// Written without synchronisation: only UI threads touch it, and every value any of
// them writes is the same.
GetDpiForWindowFunction getDpiForWindow = nullptr;
using GetDpiForSystemFunction = UINT(WINAPI*)();
GetDpiForSystemFunction getDpiForSystem = nullptr;

}  // namespace

unsigned WindowDpi(HWND window) {
    if (!getDpiForWindow) {
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
            getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    }
    // No fallback here, unlike SystemDpi: DesktopScale turns 0 into scale 1, while 144 gives 1.5.
    return getDpiForWindow ? getDpiForWindow(window) : 0;
}

unsigned SystemDpi() {
    if (!getDpiForSystem) {
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
            getDpiForSystem = reinterpret_cast<GetDpiForSystemFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
    }
    if (getDpiForSystem) return getDpiForSystem();
    // Reached only without GetDpiForSystem; the screen's device context is borrowed and must go
    // back through ReleaseDC.
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    // A negative value cast to unsigned would become a huge DPI.
    return dpi > 0 ? static_cast<unsigned>(dpi) : 0;
}

}  // namespace cranzel::platform
