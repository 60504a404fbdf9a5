/*
 * Load checks the bundle's shape and hands the module file to LoadFile, which loads, enters and
 * asks for the factory in that order. Each step that fails fills the error and returns null. The
 * half-built object is then destroyed, and its destructor undoes just the steps that were reached.
 */
#include "vst3_module.h"

namespace cranzel::host {

std::filesystem::path Vst3Module::LibraryPathOf(const std::filesystem::path& bundle) {
    return ModuleLibrary::FileInBundle(bundle);
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::filesystem::path& bundle, std::string& error) {
    std::error_code ec;
    // With an error_code these queries report false on failure instead of throwing.
    if (!std::filesystem::is_directory(bundle, ec) || bundle.extension() != ".vst3") {
        if (!std::filesystem::exists(bundle, ec))
            error = "no such VST 3 bundle: " + bundle.string();
        else
            error = "not a VST 3 bundle (expected a folder named *.vst3): " + bundle.string();
        return nullptr;
    }
    const std::filesystem::path file = LibraryPathOf(bundle);
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = "not a VST 3 bundle (missing " + file.string() + ")";
        return nullptr;
    }
    return LoadFile(file, error);
}

std::unique_ptr<Vst3Module> Vst3Module::LoadFile(const std::filesystem::path& file, std::string& error) {
    // The constructor is private, so make_unique could not call it.
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    module->libraryPath_ = file;
    module->library_ = std::make_unique<ModuleLibrary>(file);
    if (!module->library_->Loaded()) {
        error = "cannot load " + file.string() + ": " + module->library_->Error();
        return nullptr;
    }
    if (!module->library_->GetPluginFactory) {
        error = "not a VST 3 module (no GetPluginFactory): " + file.string();
        return nullptr;
    }
    if (!module->library_->Enter()) {
        error = "the module refused to start (its entry point failed or is missing): " + file.string();
        return nullptr;
    }
    // Set before the factory is requested, so a null factory still leads to Leave.
    module->entered_ = true;
    // owned adopts the reference the call returned without adding another.
    module->factory_ = Steinberg::owned(module->library_->GetPluginFactory());
    if (!module->factory_) {
        error = "the module returned no factory: " + file.string();
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    // The factory's code lives in the module, so it goes before Leave; library_ unloads the file
    // after this body.
    factory_ = nullptr;
    if (library_ && entered_) library_->Leave();
}

}  // namespace cranzel::host
