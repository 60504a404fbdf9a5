// Windows side of the character-to-key lookup: the current thread's keyboard layout.

#include "platform/key_lookup.h"

#include <windows.h>

namespace cranzel::platform {

int32_t KeyForCharacter(char character) noexcept {
    // As the system returns it: virtual key in the low byte, shift state in the high
    // byte, -1 when no key of the layout types the character.
    return static_cast<int32_t>(VkKeyScanExA(character, GetKeyboardLayout(0)));
}

}  // namespace cranzel::platform
