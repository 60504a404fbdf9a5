#include "vst3/view_keys.h"

#include "platform/key_lookup.h"

namespace cranzel::vst3 {
namespace {

void SetModifiers(KeyPress& key, int16_t modifiers) noexcept {
    key.shift = (modifiers & kModifierShift) != 0;
    key.control = (modifiers & kModifierCommand) != 0;
    key.alt = (modifiers & kModifierAlternate) != 0;
}

// The character an unprintable event stands for: ASCII keys their character, the
// space key a space, every other key none.
char16_t CharacterOfKeyCode(int16_t keyCode) noexcept {
    if (keyCode >= kFirstAsciiKey) return static_cast<char16_t>((keyCode - kFirstAsciiKey + 0x30) & 0xFF);
    if (keyCode == kKeySpace) return u' ';
    return 0;
}

}  // namespace

int32_t VirtualKeyToWindowsKey(int32_t keyCode, uint8_t character) noexcept {
    if (keyCode >= kFirstAsciiKey) return keyCode - 80;
    switch (keyCode) {
        case 0:
        case kKeyEquals: return platform::KeyForCharacter(static_cast<char>(character));
        case 1: return 8;    // back
        case 2: return 9;    // tab
        case 3: return 12;   // clear
        case 4:              // return
        case 19: return 13;  // enter
        case 5: return 19;   // pause
        case 6: return 27;   // escape
        case kKeySpace: return kVirtualKeySpace;
        case 8:               // next
        case 16: return 34;   // page down
        case 9: return 35;    // end
        case 10: return 36;   // home
        case 11: return 37;   // left
        case 12: return 38;   // up
        case 13: return 39;   // right
        case 14: return 40;   // down
        case 15: return 33;   // page up
        case 17: return 41;   // select
        case 18: return 42;   // print
        case 20: return 44;   // snapshot
        case 21: return 45;   // insert
        case 22: return 46;   // delete
        case 23: return 47;   // help
        case 52: return 144;  // num lock
        case 53: return 145;  // scroll lock
        case 54: return 16;   // shift
        case 55: return 17;   // control
        case 56: return 18;   // alt
        default: break;
    }
    // The keypad (0 to 9, then * + separator - . /) and F1 to F12 run in the same
    // order in both code sets: 24 to 51 become 96 to 123.
    if (keyCode >= 24 && keyCode <= 51) return keyCode + 72;
    return 0;
}

KeyPress TranslateKeyEvent(char16_t character, int16_t keyCode, int16_t modifiers) noexcept {
    KeyPress key;
    if (character == 0) character = CharacterOfKeyCode(keyCode);
    // One UTF-8 byte is exactly the ASCII range; anything longer stays out.
    if (character != 0 && character < 0x80) key.utf8[0] = static_cast<char>(character);
    key.vk = VirtualKeyToWindowsKey(keyCode, static_cast<uint8_t>(key.utf8[0]));
    SetModifiers(key, modifiers);
    return key;
}

KeyPress SpaceKeyPress(int16_t modifiers) noexcept {
    KeyPress key;
    key.vk = kVirtualKeySpace;
    key.utf8[0] = ' ';
    SetModifiers(key, modifiers);
    return key;
}

}  // namespace cranzel::vst3
