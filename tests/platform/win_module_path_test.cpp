// Module handles and paths on Windows: what the editor bootstrap learns about where
// the module lives, for the host program, a module in a folder outside ASCII, and a
// module deeper than the old 260-unit path limit, which must not arrive cut.

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/utf8_path.h"
#include "module_library.h"
#include "platform/module_path.h"
#include "process_environment.h"
#include "scratch_folder.h"

namespace cranzel::test {
namespace {
namespace fs = std::filesystem;

const fs::path kModule = host::ModuleLibrary::FileInBundle(PathFromUtf8(CRANZEL_BUNDLE_DIR));

// "\\?\" lets the file functions take paths beyond 260 units.
std::wstring Extended(const fs::path& path) { return L"\\\\?\\" + fs::absolute(path).wstring(); }

// A copy of the plug-in's module at `folder`/Cranzel.vst3, loaded by its full path.
class ModuleCopy {
public:
    explicit ModuleCopy(const fs::path& folder) : path_(folder / L"Cranzel.vst3") {
        std::wstring extendedFolder = Extended(folder);
        // Folder by folder: CreateDirectoryW makes one level at a time.
        for (std::size_t at = extendedFolder.find(L'\\', 7); at != std::wstring::npos;
             at = extendedFolder.find(L'\\', at + 1))
            CreateDirectoryW(extendedFolder.substr(0, at).c_str(), nullptr);
        CreateDirectoryW(extendedFolder.c_str(), nullptr);
        if (!CopyFileW(Extended(kModule).c_str(), Extended(path_).c_str(), FALSE)) return;
        handle_ = LoadLibraryW(Extended(path_).c_str());
    }
    ~ModuleCopy() {
        if (handle_) FreeLibrary(handle_);
        DeleteFileW(Extended(path_).c_str());
    }
    HMODULE Handle() const { return handle_; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    HMODULE handle_ = nullptr;
};

// A reported path without the "\\?\" a module loaded that way may keep.
fs::path Reported(const std::string& utf8) {
    std::string text = utf8;
    if (text.rfind("\\\\?\\", 0) == 0) text.erase(0, 4);
    return PathFromUtf8(text);
}

TEST(WindowsModulePath, TheNullHandleNamesTheHostApplication) {
    EXPECT_EQ(PathFromUtf8(platform::ModulePath(nullptr)), ProgramPath());
}

TEST(WindowsModulePath, AnAddressInTheProgramNamesTheHostApplication) {
    static const int kInsideProgram = 0;
    const platform::ModuleHandle program = platform::ModuleHandleOf(&kInsideProgram);
    ASSERT_EQ(program, GetModuleHandleW(nullptr));
    EXPECT_EQ(PathFromUtf8(platform::ModulePath(program)), ProgramPath());
}

TEST(WindowsModulePath, AnAddressOutsideEveryModuleNamesNothing) {
    const auto heap = std::make_unique<int>(0);
    EXPECT_EQ(platform::ModuleHandleOf(heap.get()), nullptr);
    EXPECT_EQ(platform::ModuleHandleOf(nullptr), nullptr);
}

TEST(WindowsModulePath, AModuleInAFolderOutsideAsciiIsNamedInUtf8) {
    ScratchFolder root("cranzel-module-path");
    ASSERT_TRUE(root.Valid());
    // "José", a dash and CJK characters, as a user's folder may be called.
    const fs::path folder = root.Path() / PathFromUtf8("Jos\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC");
    ModuleCopy module(folder);
    ASSERT_NE(module.Handle(), nullptr);
    const FARPROC inside = GetProcAddress(module.Handle(), "GetPluginFactory");
    ASSERT_EQ(platform::ModuleHandleOf(reinterpret_cast<const void*>(inside)), module.Handle());
    const std::string path = platform::ModulePath(module.Handle());
    EXPECT_EQ(Reported(path), fs::absolute(module.Path()));
    EXPECT_NE(path.find("Jos\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC"), std::string::npos) << path;
}

TEST(WindowsModulePath, APathBeyond260UnitsArrivesWhole) {
    ScratchFolder root("cranzel-module-path");
    ASSERT_TRUE(root.Valid());
    fs::path folder = root.Path();
    while (folder.wstring().size() < 320) folder /= std::wstring(60, L'd');
    ModuleCopy module(folder);
    ASSERT_NE(module.Handle(), nullptr) << "cannot load from a long path here";
    const std::string path = platform::ModulePath(module.Handle());
    EXPECT_GT(path.size(), 320u);
    EXPECT_EQ(Reported(path), fs::absolute(module.Path()));
}

}  // namespace
}  // namespace cranzel::test
