// Windows side of the module library: LoadLibraryW with the full UTF-16 path,
// GetProcAddress, and InitDll/ExitDll, the entry points Windows hosts call.

#include <windows.h>

#include <system_error>

#include "module_library.h"

namespace cranzel::host {
namespace {

std::string LastErrorText(const char* what) {
    const DWORD code = GetLastError();
    return std::string(what) + " failed: " + std::system_category().message(static_cast<int>(code)) + " (" +
           std::to_string(code) + ")";
}

}  // namespace

std::filesystem::path ModuleLibrary::FileInBundle(const std::filesystem::path& bundle) {
    std::filesystem::path folder = bundle;
    if (!folder.has_filename()) folder = folder.parent_path();  // a trailing separator
    return folder / L"Contents" / L"x86_64-win" / (folder.stem().wstring() + L".vst3");
}

bool ModuleLibrary::IsLoaded(const std::filesystem::path& file) {
    HMODULE module = nullptr;
    return GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, file.c_str(), &module) != 0;
}

ModuleLibrary::ModuleLibrary(const std::filesystem::path& file) {
    // By its full path, never through the search path; no error dialog for a module
    // that cannot load.
    std::error_code ignored;
    const std::filesystem::path full = std::filesystem::absolute(file, ignored);
    const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    handle_ = LoadLibraryW(full.empty() ? file.c_str() : full.c_str());
    if (!handle_) error_ = LastErrorText("LoadLibraryW");
    SetErrorMode(previousMode);
    if (!handle_) return;
    FindEntryPoints();
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

bool ModuleLibrary::Enter() { return InitDll && InitDll(); }

bool ModuleLibrary::Leave() { return ExitDll && ExitDll(); }

void* ModuleLibrary::Symbol(const char* name) const {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

}  // namespace cranzel::host
