#pragma once
// ClapModule: a CLAP module file loaded the way this platform's hosts load one
// (ModuleLibrary: dlopen on Linux, LoadLibraryW on Windows): its clap_entry found,
// init called with the module's path, the plug-in factory fetched. Destruction calls
// deinit and unloads the module.

#include <filesystem>
#include <memory>
#include <string>

#include <clap/clap.h>

#include "module_library.h"

namespace cranzel::host {

class ClapModule {
public:
    // [ui] Null with a one-line reason in `error` when the file is no
    // loadable CLAP module.
    static std::unique_ptr<ClapModule> Load(const std::filesystem::path& file, std::string& error);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry_t& Entry() const noexcept { return *entry_; }
    const clap_plugin_factory_t& Factory() const noexcept { return *factory_; }
    const std::filesystem::path& Path() const noexcept { return path_; }
    void* LibraryHandle() const noexcept { return library_->Handle(); }
    // [any thread] The first plug-in's descriptor, or null.
    const clap_plugin_descriptor_t* FirstDescriptor() const;

private:
    ClapModule() = default;

    std::unique_ptr<ModuleLibrary> library_;
    std::filesystem::path path_;
    const clap_plugin_entry_t* entry_ = nullptr;
    const clap_plugin_factory_t* factory_ = nullptr;
};

}  // namespace cranzel::host
