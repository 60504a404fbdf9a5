#pragma once
// A VST 3 module loaded the way this platform's hosts load one (ModuleLibrary), then
// entered (ModuleEntry on Linux, InitDll on Windows) and asked for its factory;
// undone in reverse order when the object goes away.

#include <filesystem>
#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

#include "module_library.h"

namespace cranzel::tools {

class LoadedModule {
public:
    // [main thread] Loads `path`. On failure returns null and says why in `error`.
    static std::unique_ptr<LoadedModule> Open(const std::filesystem::path& path, std::string& error);
    ~LoadedModule();
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // [main thread] The module's factory; the module keeps the reference it took.
    Steinberg::IPluginFactory* factory() const { return factory_; }

private:
    explicit LoadedModule(const std::filesystem::path& path) : library_(path) {}

    host::ModuleLibrary library_;
    bool entered_ = false;
    Steinberg::IPluginFactory* factory_ = nullptr;
};

}  // namespace cranzel::tools
