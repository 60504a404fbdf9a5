#pragma once
// ModuleLibrary: the bundle's module opened with dlopen and its five entry points
// looked up, without calling any of them. For the tests that watch the entry points
// and the factory's lifetime themselves, so that no other holder keeps a reference.

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

#include "bundle_under_test.h"

namespace cranzel::test {

class ModuleLibrary {
public:
    explicit ModuleLibrary(const std::filesystem::path& module) {
        handle_ = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle_) {
            const char* why = dlerror();
            error_ = why ? why : "dlopen failed";
            return;
        }
        GetPluginFactory = Symbol<Steinberg::IPluginFactory* (*)()>("GetPluginFactory");
        InitDll = Symbol<bool (*)()>("InitDll");
        ExitDll = Symbol<bool (*)()>("ExitDll");
        ModuleEntry = Symbol<bool (*)(void*)>("ModuleEntry");
        ModuleExit = Symbol<bool (*)()>("ModuleExit");
    }
    ~ModuleLibrary() {
        if (handle_) dlclose(handle_);
    }
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }
    void* Handle() const { return handle_; }

    Steinberg::IPluginFactory* (*GetPluginFactory)() = nullptr;
    bool (*InitDll)() = nullptr;
    bool (*ExitDll)() = nullptr;
    bool (*ModuleEntry)(void*) = nullptr;
    bool (*ModuleExit)() = nullptr;

private:
    template <typename T>
    T Symbol(const char* name) {
        return reinterpret_cast<T>(dlsym(handle_, name));
    }

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace cranzel::test
