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

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
// Written without synchronisation: only UI threads touch it, and every value any of
// them writes is the same.
GetDpiForWindowFunction getDpiForWindow = nullptr;
using GetDpiForSystemFunction = UINT(WINAPI*)();
GetDpiForSystemFunction getDpiForSystem = nullptr;

ShellCalls shellCalls;

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::towlower(text[i]) != prefix[i]) return false;
    return true;
}

}  // namespace

unsigned WindowDpi(HWND window) {
    if (!getDpiForWindow) {
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
            getDpiForWindow = reinterpret_cast<GetDpiForWindowFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
    }
    return getDpiForWindow ? getDpiForWindow(window) : 0;
}

unsigned SystemDpi() {
    if (!getDpiForSystem) {
        if (HMODULE user32 = GetModuleHandleW(L"user32.dll"))
            getDpiForSystem = reinterpret_cast<GetDpiForSystemFunction>(
                reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
    }
    if (getDpiForSystem) return getDpiForSystem();
    HDC screen = GetDC(nullptr);
    if (!screen) return 0;
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<unsigned>(dpi) : 0;
}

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
        CoTaskMemFree(path);
    }
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return Utf16ToUtf8(folder);
}

void ReplaceShellCalls(ShellCalls calls) { shellCalls = std::move(calls); }

}  // namespace cranzel::platform
