#pragma once
// A VST 3 module loaded the way a Linux host loads one: dlopen, ModuleEntry, then
// GetPluginFactory; undone in reverse order when the object goes away.

#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel::tools {

class LoadedModule {
public:
    // [main thread] Loads `path`. On failure returns null and says why in `error`.
    static std::unique_ptr<LoadedModule> Open(const std::string& path, std::string& error);
    LoadedModule() = default;
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // [main thread] The module's factory; the module keeps the reference it took.
    Steinberg::IPluginFactory* factory() const { return factory_; }

private:
    void* library_ = nullptr;
    bool entered_ = false;
    Steinberg::IPluginFactory* factory_ = nullptr;
};

}  // namespace cranzel::tools
