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

// The class ID as the SDK lays out its four words on this platform (plain big-endian
// words on Linux, the COM order on Windows). Hosts create the effect by these bytes.
inline constexpr Steinberg::TUID kCranzelClassId = INLINE_UID(0xF2AEE70D, 0x00DE4F4E, 0x57716672, 0x43727A6C);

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

}  // namespace cranzel::test
