#pragma once
// Vst3Module: a VST 3 bundle loaded the way this platform's hosts load it: the bundle
// folder is checked, its module file is loaded (ModuleLibrary: dlopen on Linux,
// LoadLibraryW on Windows), the module is entered (ModuleEntry on Linux, InitDll on
// Windows) and GetPluginFactory hands out the factory. Destruction releases the
// factory, leaves the module and unloads it. LoadFile does the same for a module file
// that is not yet inside a bundle (the tool that describes a module for its bundle).

#include <filesystem>
#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

#include "module_library.h"

namespace cranzel::host {

class Vst3Module {
public:
    // [ui] Loads the bundle; null with a one-line reason in `error` when it is not a
    // loadable VST 3 bundle.
    static std::unique_ptr<Vst3Module> Load(const std::filesystem::path& bundle, std::string& error);
    // [ui] Loads a module file on its own, outside any bundle, as Load does once it has
    // found the file; null with a one-line reason in `error` when that fails.
    static std::unique_ptr<Vst3Module> LoadFile(const std::filesystem::path& file, std::string& error);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    Steinberg::IPluginFactory* Factory() const noexcept { return factory_.get(); }
    void* LibraryHandle() const noexcept { return library_ ? library_->Handle() : nullptr; }
    const std::filesystem::path& LibraryPath() const noexcept { return libraryPath_; }

    // The module file inside a bundle (ModuleLibrary::FileInBundle).
    static std::filesystem::path LibraryPathOf(const std::filesystem::path& bundle);

private:
    Vst3Module() = default;

    std::unique_ptr<ModuleLibrary> library_;
    std::filesystem::path libraryPath_;
    bool entered_ = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory_;
};

}  // namespace cranzel::host
