#include "vst3_module.h"

#include <dlfcn.h>

namespace cranzel::host {
namespace {
using GetFactoryProc = Steinberg::IPluginFactory* (*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();

template <typename T>
T Symbol(void* library, const char* name) {
    return reinterpret_cast<T>(dlsym(library, name));
}
}  // namespace

std::filesystem::path Vst3Module::LibraryPathOf(const std::filesystem::path& bundle) {
    std::filesystem::path folder = bundle;
    if (!folder.has_filename()) folder = folder.parent_path();  // a trailing slash
    return folder / "Contents" / "x86_64-linux" / (folder.stem().string() + ".so");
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
    module->library_ = dlopen(module->libraryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module->library_) {
        const char* why = dlerror();
        error = "cannot load " + module->libraryPath_.string() + ": " + (why ? why : "unknown error");
        return nullptr;
    }
    auto entry = Symbol<ModuleEntryProc>(module->library_, "ModuleEntry");
    auto getFactory = Symbol<GetFactoryProc>(module->library_, "GetPluginFactory");
    if (!entry || !getFactory) {
        error = "not a VST 3 module (no ModuleEntry/GetPluginFactory): " + module->libraryPath_.string();
        return nullptr;
    }
    if (!entry(module->library_)) {
        error = "the module refused to start (ModuleEntry failed): " + module->libraryPath_.string();
        return nullptr;
    }
    module->entered_ = true;
    module->factory_ = Steinberg::owned(getFactory());
    if (!module->factory_) {
        error = "the module returned no factory: " + module->libraryPath_.string();
        return nullptr;
    }
    return module;
}

Vst3Module::~Vst3Module() {
    factory_ = nullptr;
    if (library_) {
        if (entered_)
            if (auto exitProc = Symbol<ModuleExitProc>(library_, "ModuleExit")) exitProc();
        dlclose(library_);
    }
}

}  // namespace cranzel::host
