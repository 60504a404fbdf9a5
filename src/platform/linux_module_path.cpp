// Linux side of the module path: dladdr names the module that contains an address,
// /proc/self/exe names the host application.

#include "platform/module_path.h"

#include <dlfcn.h>
#include <sys/auxv.h>

#include <filesystem>
#include <system_error>

namespace cranzel::platform {
namespace {

std::string HostApplicationPath() {
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

// The loader reports the main program under the name it was started with (argv[0]),
// not under its path, so the main program is recognised by its load address.
bool IsHostApplication(const void* moduleBase) {
    Dl_info info{};
    const auto* programHeaders = reinterpret_cast<const void*>(getauxval(AT_PHDR));
    return programHeaders != nullptr && dladdr(programHeaders, &info) != 0 && info.dli_fbase == moduleBase;
}

}  // namespace

ModuleHandle ModuleHandleOf(const void* addressInsideModule) noexcept {
    Dl_info info{};
    if (addressInsideModule == nullptr || dladdr(addressInsideModule, &info) == 0) return nullptr;
    return info.dli_fbase;
}

std::string ModulePath(ModuleHandle module) {
    if (module == nullptr) return HostApplicationPath();

    Dl_info info{};
    if (dladdr(module, &info) == 0 || info.dli_fname == nullptr) return {};
    if (info.dli_fname[0] == '\0' || IsHostApplication(info.dli_fbase)) return HostApplicationPath();

    // The loader keeps the name the module was opened with; a host that opened it
    // through a relative path gets it resolved against the current folder.
    std::filesystem::path path(info.dli_fname);
    if (path.is_absolute()) return path.string();
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path.string() : absolute.lexically_normal().string();
}

}  // namespace cranzel::platform
