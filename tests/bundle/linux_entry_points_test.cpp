// The entry points of a Linux module: the five exports, the Linux pair counting on
// the same counter as InitDll and ExitDll, and the class ID's bytes in the SDK's
// Linux order (plain big-endian words).

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "bundle_under_test.h"
#include "module_library.h"

namespace cranzel::test {
namespace {

TEST(ModuleEntryPoints, AllFiveAreExported) {
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_NE(library.GetPluginFactory, nullptr);
    EXPECT_NE(library.InitDll, nullptr);
    EXPECT_NE(library.ExitDll, nullptr);
    EXPECT_NE(library.ModuleEntry, nullptr);
    EXPECT_NE(library.ModuleExit, nullptr);
}

TEST(ModuleEntryPoints, TheLinuxPairCountsWithInitAndExit) {
    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    ASSERT_NE(library.ModuleEntry, nullptr);
    EXPECT_TRUE(library.ModuleEntry(library.Handle()));
    EXPECT_TRUE(library.ExitDll());
    EXPECT_FALSE(library.ModuleExit());
    EXPECT_TRUE(library.ModuleEntry(library.Handle()));  // back to no users
}

TEST(ClassId, LaysOutItsWordsInTheLinuxOrder) {
    constexpr std::array<uint8_t, 16> kBytes = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                                0x57, 0x71, 0x66, 0x72, 0x43, 0x72, 0x7A, 0x6C};
    EXPECT_EQ(std::memcmp(kCranzelClassId, kBytes.data(), kBytes.size()), 0);
}

}  // namespace
}  // namespace cranzel::test
