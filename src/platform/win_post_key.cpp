// Windows side of handing a key back to the host: a key-down message posted to the
// host's window, handled whenever its message loop gets to it.

#include "platform/post_key.h"

#include <windows.h>

namespace cranzel::platform {

void PostKeyDownToWindow(void* window, int virtualKey) noexcept {
    PostMessageA(static_cast<HWND>(window), WM_KEYDOWN, static_cast<WPARAM>(virtualKey), 0);
}

}  // namespace cranzel::platform
