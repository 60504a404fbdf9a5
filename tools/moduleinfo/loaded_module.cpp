#include "loaded_module.h"

#include <dlfcn.h>

#include "vst3/entry/module_exports.h"

namespace cranzel::tools {

std::unique_ptr<LoadedModule> LoadedModule::Open(const std::string& path, std::string& error)
{
    auto module = std::make_unique<LoadedModule>();
    module->library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module->library_ == nullptr) {
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "dlopen failed";
        return nullptr;
    }

    auto moduleEntry = reinterpret_cast<entry::ModuleEntryFunction>(dlsym(module->library_, "ModuleEntry"));
    auto getFactory = reinterpret_cast<entry::GetPluginFactoryFunction>(dlsym(module->library_, "GetPluginFactory"));
    if (moduleEntry == nullptr || getFactory == nullptr) {
        error = "the module does not export ModuleEntry and GetPluginFactory";
        return nullptr;
    }
    if (!moduleEntry(module->library_)) {
        error = "ModuleEntry failed";
        return nullptr;
    }
    module->entered_ = true;
    module->factory_ = getFactory();
    if (module->factory_ == nullptr) {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }
    return module;
}

LoadedModule::~LoadedModule()
{
    if (factory_ != nullptr)
        factory_->release();
    if (entered_) {
        if (auto moduleExit = reinterpret_cast<entry::ModuleExitFunction>(dlsym(library_, "ModuleExit")))
            moduleExit();
    }
    if (library_ != nullptr)
        dlclose(library_);
}

}  // namespace cranzel::tools
