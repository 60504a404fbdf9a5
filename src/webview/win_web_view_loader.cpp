#include "webview/win_web_view_loader.h"

#include <windows.h>

namespace cranzel::platform {

namespace {

// Written and read on UI threads only, like the rest of the web view host.
HMODULE loadedLoader = nullptr;
CreateEnvironmentFunction createEnvironment = nullptr;

// The full path of the module that holds this code, grown until nothing is cut.
std::wstring OwnModulePath() {
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&OwnModulePath), &module))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= 32768) return {};  // the longest path Windows knows
        path.resize(path.size() * 2);
    }
}

}  // namespace

std::wstring WebViewLoaderPath() {
    const std::wstring module = OwnModulePath();
    const auto separator = module.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    return module.substr(0, separator + 1) + kWebViewLoaderFileName;
}

CreateEnvironmentFunction WebViewEnvironmentFunction() {
    if (createEnvironment) return createEnvironment;
    const std::wstring path = WebViewLoaderPath();
    if (path.empty()) return nullptr;
    if (!loadedLoader) {
        loadedLoader =
            LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!loadedLoader) return nullptr;
    }
    createEnvironment = reinterpret_cast<CreateEnvironmentFunction>(
        reinterpret_cast<void*>(GetProcAddress(loadedLoader, "CreateCoreWebView2EnvironmentWithOptions")));
    if (!createEnvironment) {
        FreeLibrary(loadedLoader);  // a file of that name that is no loader
        loadedLoader = nullptr;
    }
    return createEnvironment;
}

}  // namespace cranzel::platform
