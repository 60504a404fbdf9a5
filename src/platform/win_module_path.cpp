// Windows side of the module path: the loader names the module that contains an
// address, and GetModuleFileNameW its file.

#include "platform/module_path.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/win_utf16.h"

namespace cranzel::platform {

ModuleHandle ModuleHandleOf(const void* addressInsideModule) noexcept {
    if (addressInsideModule == nullptr) return nullptr;
    HMODULE module = nullptr;
    const DWORD flags = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    if (!GetModuleHandleExW(flags, static_cast<LPCWSTR>(addressInsideModule), &module)) return nullptr;
    return module;
}

std::string ModulePath(ModuleHandle module) {
    // The system cuts a name that does not fit and says so only by filling the whole
    // buffer, so the buffer grows until the name fits: a bundle deeper than 260 UTF-16
    // units (long paths enabled) must not arrive cut, which would point the editor at
    // a folder that does not exist. 32768 units is the longest path Windows has.
    constexpr DWORD kLongestPath = 32768;
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(name.size());
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), name.data(), size);
        if (length == 0) return {};
        if (length < size && GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
            name.resize(length);
            return Utf16ToUtf8(name);
        }
        if (size >= kLongestPath) return {};
        name.resize(std::min<DWORD>(size * 2, kLongestPath));
    }
}

}  // namespace cranzel::platform
