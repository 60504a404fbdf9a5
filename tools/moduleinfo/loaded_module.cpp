/*
 * Open takes the module through loading, entry and the factory request, returning null at the
 * first failure, and the destructor reverses whatever was reached.
 */
#include "loaded_module.h"

namespace cranzel::tools {

std::unique_ptr<LoadedModule> LoadedModule::Open(const std::filesystem::path& path, std::string& error) {
    std::unique_ptr<LoadedModule> module(new LoadedModule(path));
    if (!module->library_.Loaded()) {
        error = module->library_.Error();
        return nullptr;
    }
    if (module->library_.GetPluginFactory == nullptr) {
        error = "the module does not export GetPluginFactory";
        return nullptr;
    }
    if (!module->library_.Enter()) {
        error = "the module's entry point failed or is missing";
        return nullptr;
    }
    module->entered_ = true;
    // Held as a raw pointer that owns the returned reference, so the destructor must release it by
    // hand.
    module->factory_ = module->library_.GetPluginFactory();
    if (module->factory_ == nullptr) {
        error = "GetPluginFactory returned no factory";
        return nullptr;
    }
    return module;
}

LoadedModule::~LoadedModule() {
    // Released while the module is still entered; library_ unloads the file after this body ends.
    if (factory_ != nullptr) factory_->release();
    if (entered_) library_.Leave();
}

}  // namespace cranzel::tools
