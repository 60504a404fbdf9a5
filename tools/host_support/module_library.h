#pragma once
// ModuleLibrary: a module file loaded the way this platform's hosts load one (dlopen
// on Linux, LoadLibraryW on Windows) and its VST 3 entry points looked up by name,
// without calling any of them (other symbols, such as a CLAP module's clap_entry,
// by Symbol). Vst3Module enters the module through it; tests that
// watch the entry points and the factory's lifetime themselves use it directly, so
// that no other holder keeps a reference.

#include <filesystem>
#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace cranzel::host {

class ModuleLibrary {
public:
    // The module file inside a bundle: <bundle>/Contents/x86_64-linux/<stem>.so on
    // Linux, <bundle>/Contents/x86_64-win/<stem>.vst3 on Windows.
    static std::filesystem::path FileInBundle(const std::filesystem::path& bundle);
    // [any thread] Whether a module of this process was loaded from `file`.
    static bool IsLoaded(const std::filesystem::path& file);

    // [ui] Loads `file`; Loaded() tells whether that worked, Error() why not.
    explicit ModuleLibrary(const std::filesystem::path& file);
    // [ui] Unloads what the constructor loaded.
    ~ModuleLibrary();
    ModuleLibrary(const ModuleLibrary&) = delete;
    ModuleLibrary& operator=(const ModuleLibrary&) = delete;

    bool Loaded() const noexcept { return handle_ != nullptr; }
    const std::string& Error() const noexcept { return error_; }
    // The loader's handle: dlopen's on Linux, the HMODULE on Windows.
    void* Handle() const noexcept { return handle_; }

    // [ui] Enters the module as this platform's hosts do: ModuleEntry(handle) on
    // Linux, InitDll on Windows. False when the module refuses or lacks the function.
    bool Enter();
    // [ui] Leaves it: ModuleExit on Linux, ExitDll on Windows.
    bool Leave();

    // The exported entry points, null where the module does not export one (Windows
    // modules have no ModuleEntry and ModuleExit).
    Steinberg::IPluginFactory*(PLUGIN_API* GetPluginFactory)() = nullptr;
    bool (*InitDll)() = nullptr;
    bool (*ExitDll)() = nullptr;
    bool (*ModuleEntry)(void*) = nullptr;
    bool (*ModuleExit)() = nullptr;

    // [ui] The exported symbol `name`, or null.
    void* Symbol(const char* name) const;

private:
    template <typename T>
    void Find(T& function, const char* name) const {
        function = reinterpret_cast<T>(Symbol(name));
    }
    // [ui] Looks up every entry point above, once the module is loaded.
    void FindEntryPoints() {
        Find(GetPluginFactory, "GetPluginFactory");
        Find(InitDll, "InitDll");
        Find(ExitDll, "ExitDll");
        Find(ModuleEntry, "ModuleEntry");
        Find(ModuleExit, "ModuleExit");
    }

    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace cranzel::host
