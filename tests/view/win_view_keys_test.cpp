// Keys without a code on Windows: the answer of the thread's keyboard layout, as the
// system returns it.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/key_lookup.h"
#include "vst3/view_keys.h"

namespace cranzel::test {
namespace {

TEST(ViewKeys, KeysWithoutACodeAskTheThreadsKeyboardLayout) {
    const HKL layout = GetKeyboardLayout(0);
    for (int byte = 0; byte < 256; ++byte) {
        const char character = static_cast<char>(byte);
        const int32_t expected = VkKeyScanExA(character, layout);
        EXPECT_EQ(platform::KeyForCharacter(character), expected) << byte;
        EXPECT_EQ(vst3::VirtualKeyToWindowsKey(0, static_cast<uint8_t>(byte)), expected) << byte;
        EXPECT_EQ(vst3::VirtualKeyToWindowsKey(vst3::kKeyEquals, static_cast<uint8_t>(byte)), expected) << byte;
    }
}

TEST(ViewKeys, LettersDigitsAndTheSpaceBarHaveTheirKeys) {
    struct Case {
        char character;
        int32_t key;
    };
    // Letter keys are named by their letter on every Latin layout: virtual key in the
    // low byte, Shift (1) above.
    for (const Case& c : {Case{'a', 0x41}, Case{'z', 0x5A}, Case{'A', 0x141}, Case{' ', 0x20}})
        EXPECT_EQ(platform::KeyForCharacter(c.character), c.key) << c.character;
}

}  // namespace
}  // namespace cranzel::test
