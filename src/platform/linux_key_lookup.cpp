// Linux side of the character-to-key lookup: the US keyboard layout, as a table.
//
// Asking the X server for the user's layout would take an X connection and the
// keyboard extension into the host process for a lookup the plug-in uses only for
// keys the host reports without a key code, and which it then ignores. The US layout
// gives every caller the same, predictable answer; characters it types only with
// Control (the ASCII control characters other than backspace, tab, return and
// escape) and everything outside ASCII have no key (-1).

#include "platform/key_lookup.h"

#include <array>

namespace cranzel::platform {
namespace {

constexpr int32_t kShift = 0x100;
constexpr int32_t kNoKey = -1;

// Windows' codes of the US layout's punctuation keys.
constexpr int32_t kOem1 = 0xBA;       // ; :
constexpr int32_t kOemPlus = 0xBB;    // = +
constexpr int32_t kOemComma = 0xBC;   // , <
constexpr int32_t kOemMinus = 0xBD;   // - _
constexpr int32_t kOemPeriod = 0xBE;  // . >
constexpr int32_t kOem2 = 0xBF;       // / ?
constexpr int32_t kOem3 = 0xC0;       // ` ~
constexpr int32_t kOem4 = 0xDB;       // [ {
constexpr int32_t kOem5 = 0xDC;       // \ |
constexpr int32_t kOem6 = 0xDD;       // ] }
constexpr int32_t kOem7 = 0xDE;       // ' "

constexpr std::array<int32_t, 128> MakeUsLayout() {
    std::array<int32_t, 128> keys{};
    for (int32_t& key : keys) key = kNoKey;
    keys['\b'] = 0x08;
    keys['\t'] = 0x09;
    keys['\r'] = 0x0D;
    keys[0x1B] = 0x1B;
    keys[' '] = 0x20;
    for (int c = '0'; c <= '9'; ++c) keys[static_cast<std::size_t>(c)] = c;
    for (int c = 'a'; c <= 'z'; ++c) keys[static_cast<std::size_t>(c)] = c - 'a' + 'A';
    for (int c = 'A'; c <= 'Z'; ++c) keys[static_cast<std::size_t>(c)] = kShift | c;
    // The shifted digit row: ")!@#$%^&*(" over 0 to 9.
    constexpr char kShiftedDigits[] = ")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit)
        keys[static_cast<std::size_t>(kShiftedDigits[digit])] = kShift | ('0' + digit);
    struct Punctuation {
        char plain;
        char shifted;
        int32_t key;
    };
    constexpr Punctuation kPunctuation[] = {
        {';', ':', kOem1},      {'=', '+', kOemPlus}, {',', '<', kOemComma}, {'-', '_', kOemMinus},
        {'.', '>', kOemPeriod}, {'/', '?', kOem2},    {'`', '~', kOem3},     {'[', '{', kOem4},
        {'\\', '|', kOem5},     {']', '}', kOem6},    {'\'', '"', kOem7},
    };
    for (const Punctuation& p : kPunctuation) {
        keys[static_cast<std::size_t>(p.plain)] = p.key;
        keys[static_cast<std::size_t>(p.shifted)] = kShift | p.key;
    }
    return keys;
}

constexpr std::array<int32_t, 128> kUsLayout = MakeUsLayout();

}  // namespace

int32_t KeyForCharacter(char character) noexcept {
    const auto code = static_cast<unsigned char>(character);
    return code < kUsLayout.size() ? kUsLayout[code] : kNoKey;
}

}  // namespace cranzel::platform
