#pragma once
// The thing under test: the built Cranzel.vst3 bundle, loaded the way a Linux host
// loads it (dlopen, ModuleEntry, GetPluginFactory). Nothing of the plug-in's own code
// is called directly by these suites except the reference model of the block
// processing (reference_effect.h), which only ever computes expected samples.

#include <filesystem>
#include <memory>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/smartpointer.h"

#include "host_application.h"
#include "vst3_module.h"

namespace cranzel::test {

// The bundle the build assembled in this build tree (same flavour as the suite).
std::filesystem::path BundlePath();
// Its module file, <bundle>/Contents/x86_64-linux/Cranzel.so.
std::filesystem::path ModulePath();

// The class ID as the SDK lays out its four words on Linux (plain big-endian words,
// not the COM order of Windows). Hosts create the effect by these bytes.
inline constexpr Steinberg::TUID kCranzelClassId = {
    static_cast<char>(0xF2), static_cast<char>(0xAE), static_cast<char>(0xE7), static_cast<char>(0x0D),
    static_cast<char>(0x00), static_cast<char>(0xDE), static_cast<char>(0x4F), static_cast<char>(0x4E),
    static_cast<char>(0x57), static_cast<char>(0x71), static_cast<char>(0x66), static_cast<char>(0x72),
    static_cast<char>(0x43), static_cast<char>(0x72), static_cast<char>(0x7A), static_cast<char>(0x6C)};

// The name the suites' host context reports. It matches none of the hosts the plug-in
// treats specially, so every call takes the ordinary path.
inline constexpr const char* kTestHostName = "Cranzel Bundle Tests";

// A loaded bundle and a host context, for the life of one test.
struct LoadedBundle {
    std::unique_ptr<host::Vst3Module> module;
    Steinberg::IPtr<host::HostApplication> context;
};

// [ui] Loads the bundle; null module with the reason in `error` when it cannot.
LoadedBundle LoadBundle(std::string& error);

// [any thread] Keeps the module mapped for the life of the test process, as hosts do
// that keep the modules they have scanned. Every test still enters and leaves the
// module (ModuleEntry, ModuleExit, dlclose); only the unmapping is left to a suite of
// its own (unload/), because the module's process-wide timer registry keeps a heap
// block that nothing frees once the module is unmapped: it would show up as a leak
// in every test here and drown the leaks these suites look for.
void KeepModuleMapped();

}  // namespace cranzel::test
