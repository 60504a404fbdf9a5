// Linux side of the module library: dlopen, dlsym, and ModuleEntry/ModuleExit, the
// entry points Linux hosts call.

#include <dlfcn.h>

#include "module_library.h"

namespace cranzel::host {

// For "/x/Foo.vst3/" the slash is dropped first, since the stem would otherwise be empty; the
// result is "/x/Foo.vst3/Contents/x86_64-linux/Foo.so".
std::filesystem::path ModuleLibrary::FileInBundle(const std::filesystem::path& bundle) {
    std::filesystem::path folder = bundle;
    if (!folder.has_filename()) folder = folder.parent_path();  // a trailing slash
    return folder / "Contents" / "x86_64-linux" / (folder.stem().string() + ".so");
}

bool ModuleLibrary::IsLoaded(const std::filesystem::path& file) {
    // RTLD_NOLOAD loads nothing, but a library already present gains a reference, which the
    // dlclose gives back.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

ModuleLibrary::ModuleLibrary(const std::filesystem::path& file) {
    handle_ = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // Reading dlerror also clears it, so the one answer is kept for both the test and the
        // copy.
        const char* why = dlerror();
        error_ = why ? why : "dlopen failed";
        return;
    }
    FindEntryPoints();
}

ModuleLibrary::~ModuleLibrary() {
    if (handle_) dlclose(handle_);
}

// A missing entry point counts as failure, the same as one that returns false.
bool ModuleLibrary::Enter() { return ModuleEntry && ModuleEntry(handle_); }

bool ModuleLibrary::Leave() { return ModuleExit && ModuleExit(); }

void* ModuleLibrary::Symbol(const char* name) const { return dlsym(handle_, name); }

}  // namespace cranzel::host
