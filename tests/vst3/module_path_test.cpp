// Module handles and paths: what the editor bootstrap will learn about where the
// module lives.

#include "platform/module_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "module_copy.h"
#include "process_environment.h"

namespace cranzel::test {
namespace {

TEST(ModulePath, TheNullHandleNamesTheHostApplication) {
    EXPECT_EQ(platform::ModulePath(nullptr), ProgramPath().string());
}

TEST(ModulePath, AnAddressInTheProgramNamesTheHostApplication) {
    static const int kInsideProgram = 0;
    const platform::ModuleHandle program = platform::ModuleHandleOf(&kInsideProgram);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(platform::ModulePath(program), ProgramPath().string());
}

TEST(ModulePath, AnAddressInALoadedModuleNamesItsFile) {
    ModuleCopy module;
    const platform::ModuleHandle handle =
        platform::ModuleHandleOf(reinterpret_cast<const void*>(module.GetPluginFactory));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(platform::ModulePath(handle), module.Path().string());
    // Every address inside the module leads to the same handle.
    EXPECT_EQ(platform::ModuleHandleOf(reinterpret_cast<const void*>(module.InitDll)), handle);
}

TEST(ModulePath, AnAddressOutsideEveryModuleNamesNothing) {
    const auto heap = std::make_unique<int>(0);
    EXPECT_EQ(platform::ModuleHandleOf(heap.get()), nullptr);
    EXPECT_EQ(platform::ModulePath(heap.get()), "");
}

}  // namespace
}  // namespace cranzel::test
