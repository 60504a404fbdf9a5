// The entry points of a Windows module: exactly GetPluginFactory, InitDll and ExitDll,
// and the class ID's bytes in the COM order Windows hosts compare.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

#include "bundle_under_test.h"
#include "module_library.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel::test {
namespace {
using Steinberg::kResultOk;
using Steinberg::PClassInfo;

TEST(ModuleEntryPoints, TheThreeWindowsEntryPointsAndNoOthers) {
    host::ModuleLibrary library(ModulePath());
    // Stops here when loading failed, since the pointers below say something only about a loaded
    // library.
    ASSERT_TRUE(library.Loaded()) << library.Error();
    EXPECT_NE(library.GetPluginFactory, nullptr);
    EXPECT_NE(library.InitDll, nullptr);
    EXPECT_NE(library.ExitDll, nullptr);
    EXPECT_EQ(library.ModuleEntry, nullptr) << "a Windows module has no Linux entry point";
    EXPECT_EQ(library.ModuleExit, nullptr);
}

TEST(ClassId, IsTheComBytesWindowsHostsCompare) {
    // Written out as plain bytes instead of being built from the SDK's ID macros, so a build that
    // stores the ID in another byte order fails here.
    constexpr std::array<uint8_t, 16> kBytes = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                                0x57, 0x71, 0x66, 0x72, 0x43, 0x72, 0x7A, 0x6C};
    // Checks the constant the tests are compiled with; the check further down covers the ID the
    // built module really reports.
    EXPECT_EQ(std::memcmp(kCranzelClassId, kBytes.data(), kBytes.size()), 0);

    host::ModuleLibrary library(ModulePath());
    ASSERT_TRUE(library.Loaded()) << library.Error();
    // Enter comes before the factory is asked for, and the factory is released before Leave, so no
    // reference to it outlasts the module's shutdown.
    ASSERT_TRUE(library.Enter());
    Steinberg::IPluginFactory* factory = library.GetPluginFactory();
    ASSERT_NE(factory, nullptr);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, kBytes.data(), kBytes.size()), 0);
    factory->release();
    EXPECT_TRUE(library.Leave());
}

}  // namespace
}  // namespace cranzel::test
