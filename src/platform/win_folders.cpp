// Windows side of the user's folders: the shell's per-user folders.

#include "platform/folders.h"

#include <windows.h>
#include <shlobj.h>

#include "platform/win_utf16.h"

namespace cranzel::platform {
namespace {

// The shell folder `csidl` as it is now (never created), UTF-8; empty when unknown.
std::string ShellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return {};
    std::string folder = Utf16ToUtf8(path);
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

}  // namespace

std::string DesktopFolder() { return ShellFolder(CSIDL_DESKTOPDIRECTORY); }

std::string UserDataFolder(std::string_view vendorFolder, std::string_view name) {
    const std::string appData = ShellFolder(CSIDL_APPDATA);
    if (appData.empty()) return {};
    return appData + "\\" + std::string(vendorFolder) + "\\" + std::string(name);
}

}  // namespace cranzel::platform
