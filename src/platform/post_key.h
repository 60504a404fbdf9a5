#pragma once
// Handing a key back to the host's editor window, for keys the page does not use
// (the space bar, which hosts bind to start and stop).

namespace cranzel::platform {

// [ui] Posts a key-down of the Windows virtual key `virtualKey` to `window` (the
// window the host gave the editor) without waiting for it to be handled.
void PostKeyDownToWindow(void* window, int virtualKey) noexcept;

}  // namespace cranzel::platform
