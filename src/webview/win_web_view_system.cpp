/*
 * Asks Windows about the connection, the default browser and the Downloads folder. Each of the
 * three looks first for a replacement in the shared `shellCalls` and otherwise calls the system;
 * the address check and the trimming of the folder apply either way.
 */
#include "webview/win_web_view_system.h"

#include <cwctype>
#include <utility>

#include <knownfolders.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>

#include "platform/win_utf16.h"

namespace cranzel::platform {

namespace {

ShellCalls shellCalls;

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsWebAddress(std::wstring_view uri) {
    return StartsWithIgnoringCase(uri, L"http://") || StartsWithIgnoringCase(uri, L"https://");
}

bool InternetConnected() {
    DWORD flags = 0;  // the kind of connection does not matter
    if (shellCalls.internetGetConnectedState) return shellCalls.internetGetConnectedState(&flags) != FALSE;
    return InternetGetConnectedState(&flags, 0) != FALSE;
}

bool OpenInDefaultBrowser(HWND owner, const std::wstring& uri) {
    if (!IsWebAddress(uri)) return false;
    if (shellCalls.shellExecute)
        return shellCalls.shellExecute(owner, L"open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32;
    // The HINSTANCE is no real handle: ShellExecute reports success as a value above 32.
    const HINSTANCE result = ShellExecuteW(owner, L"open", uri.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

std::string DownloadsFolder() {
    std::wstring folder;
    if (shellCalls.downloadsFolder) {
        folder = shellCalls.downloadsFolder();
    } else {
        PWSTR path = nullptr;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Downloads, KF_FLAG_CREATE, nullptr, &path)) && path) folder = path;
        // Needed after a failure too; null is allowed.
        CoTaskMemFree(path);
    }
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return Utf16ToUtf8(folder);
}

void ReplaceShellCalls(ShellCalls calls) { shellCalls = std::move(calls); }

}  // namespace cranzel::platform
