#pragma once
// From the browser's key events to the editor's KeyPress record.
//
// The page reports a key by the browser's keyCode and its key text (a character, or
// a name such as "ArrowLeft"). The plug-in speaks Windows virtual-key codes: the
// browser's codes for the keys below are those same numbers, except that the keypad
// digits become the digit keys; every other key has no code (0).

#include <cstdint>
#include <string_view>

namespace cranzel {

struct KeyPress;

// [any thread] The virtual-key code for a browser keyCode: 8, 9, 13, 16 to 20, 27,
// 32 to 40, 45, 46, 48 to 57, 65 to 90 and 112 to 123 stay as they are; the keypad's
// 96 to 105 become 48 to 57; anything else is 0.
int32_t VirtualKeyFromKeyCode(int64_t keyCode) noexcept;

// [any thread] Stores `text` as the record's key text when it fits its four bytes.
// Longer text is a key's name, not its character, and is left out (empty) rather than
// cut: a cut name means nothing and could end inside a UTF-8 sequence. Text stops at
// an embedded zero byte.
void SetKeyText(KeyPress& key, std::string_view text) noexcept;

}  // namespace cranzel
