// Keys without a code on Linux: the US layout the Linux side of the seam answers with.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/key_lookup.h"
#include "vst3/view_keys.h"

namespace cranzel::test {
namespace {

TEST(ViewKeys, KeysWithoutACodeAskTheUsLayout) {
    struct Case {
        char character;
        int windows;
    };
    const Case cases[] = {
        {'a', 0x41},    {'z', 0x5A}, {'A', 0x141}, {'7', 0x37},  {'&', 0x137}, {'=', 0xBB},
        {'+', 0x1BB},   {'/', 0xBF}, {'?', 0x1BF}, {'"', 0x1DE}, {' ', 0x20},  {'\r', 0x0D},
        {'\x1b', 0x1B}, {'\0', -1},  {'\x01', -1}, {'\x7f', -1}, {'\xe9', -1},
    };
    for (const Case& c : cases) {
        const auto byte = static_cast<uint8_t>(c.character);
        EXPECT_EQ(platform::KeyForCharacter(c.character), c.windows) << int(byte);
        EXPECT_EQ(vst3::VirtualKeyToWindowsKey(0, byte), c.windows) << int(byte);
        EXPECT_EQ(vst3::VirtualKeyToWindowsKey(vst3::kKeyEquals, byte), c.windows) << int(byte);
    }
}

}  // namespace
}  // namespace cranzel::test
