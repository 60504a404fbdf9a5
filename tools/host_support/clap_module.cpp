/*
 * Opens a CLAP module by loading its library, finding clap_entry, initializing it and fetching the
 * plug-in factory, each step relying on the one before; a failure fills the caller's error text
 * and yields null.
 */
#include "clap_module.h"

namespace cranzel::host {

std::unique_ptr<ClapModule> ClapModule::Load(const std::filesystem::path& file, std::string& error) {
    std::unique_ptr<ClapModule> module(new ClapModule());
    module->path_ = file;
    module->library_ = std::make_unique<ModuleLibrary>(file);
    if (!module->library_->Loaded()) {
        error = file.string() + ": " + module->library_->Error();
        return nullptr;
    }
    module->entry_ = static_cast<const clap_plugin_entry_t*>(module->library_->Symbol("clap_entry"));
    if (!module->entry_ || !clap_version_is_compatible(module->entry_->clap_version)) {
        error = file.string() + " exports no clap_entry of a compatible version";
        return nullptr;
    }
    if (!module->entry_->init(file.string().c_str())) {
        // The destructor calls deinit whenever entry_ is set, and CLAP forbids deinit after a
        // refused init.
        module->entry_ = nullptr;
        error = file.string() + ": the module refused init";
        return nullptr;
    }
    module->factory_ = static_cast<const clap_plugin_factory_t*>(module->entry_->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (!module->factory_) {
        error = file.string() + " has no plug-in factory";
        return nullptr;
    }
    return module;
}

ClapModule::~ClapModule() {
    // This body runs before library_ is destroyed, so the module's code is still mapped during
    // deinit.
    if (entry_) entry_->deinit();
}

const clap_plugin_descriptor_t* ClapModule::FirstDescriptor() const {
    return factory_->get_plugin_count(factory_) > 0 ? factory_->get_plugin_descriptor(factory_, 0) : nullptr;
}

}  // namespace cranzel::host
