#pragma once
// Which key types a character, as the platform's keyboard layout says.

#include <cstdint>

namespace cranzel::platform {

// [any thread] The Windows virtual-key code of the key that types `character` in the
// current keyboard layout, with the shift state it needs in the high byte (1 Shift,
// 2 Control, 4 Alt), packed as Windows' character-to-key lookup returns it:
// 'a' is 0x41, 'A' is 0x141, '=' is 0xBB. -1 when no key of the layout types it.
int32_t KeyForCharacter(char character) noexcept;

}  // namespace cranzel::platform
