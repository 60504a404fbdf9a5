#include "vst3_module.h"

namespace cranzel::host {

std::filesystem::path Vst3Module::LibraryPathOf(const std::filesystem::path& bundle) {
    return ModuleLibrary::FileInBundle(bundle);
}

std::unique_ptr<Vst3Module> Vst3Module::Load(const std::filesystem::path& bundle, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_directory(bundle, ec) || bundle.extension() != ".vst3") {
        if (!std::filesystem::exists(bundle, ec))
            error = "no such VST 3 bundle: " + bundle.string();
        else
            error = "not a VST 3 bundle (expected a folder named *.vst3): " + bundle.string();
        return nullptr;
    }
    std::unique_ptr<Vst3Module> module(new Vst3Module());
    module->libraryPath_ = LibraryPathOf(bundle);
    if (!std::filesystem::is_regular_file(module->libraryPath_, ec)) {
        error = "not a VST 3 bundle (missing " + module->libraryPath_.string() + ")";
        return nullptr;
    }
    module->library_ = std::make_unique<ModuleLibrary>(module->libraryPath_);
    if (!module->library_->Loaded()) {
        error = "cannot load " + module->libraryPath_.string() + ": " + module->library_->Error();
        return nullptr;
    }
    if (!module->library_->GetPluginFactory) {
        error = "not a VST 3 module (no GetPluginFactory): " + module->libraryPath_.string();
        return nullptr;
    }
    if (!module->library_->Enter()) {
        error = "the module refused to start (its entry point failed or is missing): " + module->libraryPath_.string();
        return nullptr;
    }
    module->entered_ = true;
    module->factory_ = Steinberg::owned(module->library_->GetPluginFactory());
    if (!module->factory_) {
        error = "the module returned no factory: " + module->libraryPath_.string();
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    factory_ = nullptr;
    if (library_ && entered_) library_->Leave();
}

}  // namespace cranzel::host
