/*
 * Converts a browser key's code and text for a KeyPress: the code is filtered through fixed
 * ranges, the text is kept whole or dropped.
 */
#include "editor/key_translation.h"

#include <algorithm>
#include <cstring>

#include "framework/editor_delegate.h"

namespace cranzel {

int32_t VirtualKeyFromKeyCode(int64_t keyCode) noexcept {
    const auto in = [keyCode](int64_t low, int64_t high) { return keyCode >= low && keyCode <= high; };
    if (keyCode == 8 || keyCode == 9 || keyCode == 13 || in(16, 20) || keyCode == 27 || in(32, 40) || keyCode == 45 ||
        keyCode == 46 || in(48, 57) || in(65, 90) || in(112, 123))
        return static_cast<int32_t>(keyCode);
    if (in(96, 105)) return static_cast<int32_t>(keyCode - 96 + 48);
    return 0;
}

void SetKeyText(KeyPress& key, std::string_view text) noexcept {
    constexpr std::size_t kMaxTextBytes = sizeof key.utf8 - 1;
    // Clearing comes before the length check, so refused text leaves nothing of an earlier key
    // behind, and accepted text is followed by a zero byte.
    std::memset(key.utf8, 0, sizeof key.utf8);
    text = text.substr(0, std::min(text.find('\0'), text.size()));
    if (text.size() > kMaxTextBytes) return;
    std::memcpy(key.utf8, text.data(), text.size());
}

}  // namespace cranzel
