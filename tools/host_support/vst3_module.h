#pragma once
// Vst3Module: a VST 3 bundle loaded the way a Linux host loads it: the bundle
// folder is checked, its Contents/x86_64-linux/<name>.so is opened with dlopen,
// ModuleEntry is called with the library handle and GetPluginFactory hands out the
// factory. Destruction releases the factory, calls ModuleExit and closes the library.

#include <filesystem>
#include <memory>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace cranzel::host {

class Vst3Module {
public:
    // [ui] Loads the bundle; null with a one-line reason in `error` when it is not a
    // loadable VST 3 bundle.
    static std::unique_ptr<Vst3Module> Load(const std::filesystem::path& bundle, std::string& error);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    Steinberg::IPluginFactory* Factory() const noexcept { return factory_.get(); }
    void* LibraryHandle() const noexcept { return library_; }
    const std::filesystem::path& LibraryPath() const noexcept { return libraryPath_; }

    // The library inside a bundle: <bundle>/Contents/x86_64-linux/<bundle stem>.so.
    static std::filesystem::path LibraryPathOf(const std::filesystem::path& bundle);

private:
    Vst3Module() = default;

    void* library_ = nullptr;
    std::filesystem::path libraryPath_;
    bool entered_ = false;
    Steinberg::IPtr<Steinberg::IPluginFactory> factory_;
};

}  // namespace cranzel::host
