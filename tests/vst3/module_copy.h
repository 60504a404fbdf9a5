#pragma once
// ModuleCopy: a private copy of the test module, loaded the way a Linux host loads a
// module (dlopen, then the exported entry points by name). Each copy is a module of
// its own to the loader, so a test starts with a module nobody has entered yet, and
// its counters and factory are gone again when the copy is.

#include <dlfcn.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "scratch_folder.h"
#include "vst3/entry/module_exports.h"

namespace cranzel::test {

class ModuleCopy {
public:
    ModuleCopy() {
        if (!folder_.Valid()) throw std::runtime_error("cannot create a folder for the module copy");
        path_ = folder_.Path() / std::filesystem::path(CRANZEL_TEST_MODULE_FILE).filename();
        std::filesystem::copy_file(CRANZEL_TEST_MODULE_FILE, path_);
        library_ = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library_ == nullptr) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        GetPluginFactory = Resolve<entry::GetPluginFactoryFunction>("GetPluginFactory");
        InitDll = Resolve<entry::InitDllFunction>("InitDll");
        ExitDll = Resolve<entry::ExitDllFunction>("ExitDll");
        ModuleEntry = Resolve<entry::ModuleEntryFunction>("ModuleEntry");
        ModuleExit = Resolve<entry::ModuleExitFunction>("ModuleExit");
    }
    // The folder goes after the module is unloaded.
    ~ModuleCopy() { dlclose(library_); }
    ModuleCopy(const ModuleCopy&) = delete;
    ModuleCopy& operator=(const ModuleCopy&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    void* Library() const { return library_; }

    entry::GetPluginFactoryFunction GetPluginFactory = nullptr;
    entry::InitDllFunction InitDll = nullptr;
    entry::ExitDllFunction ExitDll = nullptr;
    entry::ModuleEntryFunction ModuleEntry = nullptr;
    entry::ModuleExitFunction ModuleExit = nullptr;

private:
    template <typename Function>
    Function Resolve(const char* name) {
        void* symbol = dlsym(library_, name);
        if (symbol == nullptr) throw std::runtime_error(std::string("missing export ") + name);
        return reinterpret_cast<Function>(symbol);
    }

    ScratchFolder folder_{"cranzel-module"};
    std::filesystem::path path_;
    void* library_ = nullptr;
};

}  // namespace cranzel::test
