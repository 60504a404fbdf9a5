#pragma once
// Keys the host passes to the editor view, turned into the editor's KeyPress.
//
// A VST 3 host reports a key as a UTF-16 character (0 when the key types none), a
// VST 3 virtual key code and modifier bits. The editor speaks Windows virtual-key
// codes with at most one byte of text; keys with a character of their own become
// that character, and keys the host reports only by code get the character the code
// stands for.

#include <cstdint>

#include "framework/editor_delegate.h"

namespace cranzel::vst3 {

// VST 3 virtual key codes used here (the rest follow from the table in view_keys.cpp).
inline constexpr int16_t kKeySpace = 7;
inline constexpr int16_t kKeyEquals = 57;
// Codes from here on are ASCII keys: code - 128 + '0' is the character.
inline constexpr int16_t kFirstAsciiKey = 128;

// VST 3 modifier bits.
inline constexpr int16_t kModifierShift = 1 << 0;
inline constexpr int16_t kModifierAlternate = 1 << 1;
inline constexpr int16_t kModifierCommand = 1 << 2;  // Control on Windows and Linux

// [any thread] The Windows virtual-key code for a VST 3 key code. Codes 0 (no key)
// and 57 (equals) ask the keyboard layout which key types `character` (its answer
// keeps the shift state in the high byte); ASCII keys give code - 80; codes that
// name no key give 0.
int32_t VirtualKeyToWindowsKey(int32_t keyCode, uint8_t character) noexcept;

// [any thread] The KeyPress for a host's key event: the character (or the one the
// key code stands for) when it is a single UTF-8 byte, the Windows key code, and the
// Shift, Control and Alt flags from `modifiers`.
KeyPress TranslateKeyEvent(char16_t character, int16_t keyCode, int16_t modifiers) noexcept;

// [any thread] The space bar, as hosts that keep every other key get it.
KeyPress SpaceKeyPress(int16_t modifiers) noexcept;

}  // namespace cranzel::vst3
