// The user's folders on Windows: the shell's desktop and roaming application data
// folders, UTF-8, and the web view's folder below the latter.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "framework/utf8_path.h"
#include "platform/folders.h"
#include "webview/browser_data_folder.h"

namespace cranzel::test {
namespace {

std::filesystem::path ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    EXPECT_TRUE(SUCCEEDED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path)));
    return path;
}

TEST(WindowsFolders, TheDesktopIsTheShellsDesktopFolder) {
    const std::string desktop = platform::DesktopFolder();
    ASSERT_FALSE(desktop.empty());
    EXPECT_EQ(PathFromUtf8(desktop), ShellFolder(CSIDL_DESKTOPDIRECTORY));
    EXPECT_NE(desktop.back(), '\\');
}

TEST(WindowsFolders, TheWebViewFolderIsBelowTheRoamingApplicationData) {
    const std::string folder = platform::WebViewUserDataFolder();
    const std::string appData = Utf8FromPath(ShellFolder(CSIDL_APPDATA));
    ASSERT_FALSE(appData.empty());
    EXPECT_EQ(folder, appData + "\\orlinvex\\WebViewCache");
}

}  // namespace
}  // namespace cranzel::test
