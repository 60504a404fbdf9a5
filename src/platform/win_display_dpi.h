#pragma once
// The resolution of a window's monitor, or of the system, as Windows reports it.

#include <windows.h>

namespace cranzel::platform {

// [ui] The DPI of `window` through GetDpiForWindow, which older systems lack: it is
// looked up by name in user32.dll once and kept for the process (looked up again on
// later calls while it is missing). 0 when the system has no such function.
unsigned WindowDpi(HWND window);

// [ui] The system's DPI (GetDpiForSystem, looked up the same way; else the screen's
// logical pixels per inch). 0 when neither can be learned.
unsigned SystemDpi();

}  // namespace cranzel::platform
