// The module's one export toward CLAP hosts, clap_entry: the plug-in factory with the
// one descriptor, whose instances are CranzelClap objects behind the checked entry
// layer (clap/plugin_instance.h).

#include <atomic>
#include <cstring>
#include <memory>

#include <clap/clap.h>

#include "clap/clap_cranzel.h"
#include "clap/plugin_instance.h"
#include "effect/cranzel_identity.h"
#include "effect/cranzel_version.h"
#include "platform/module_path.h"

namespace cranzel::clap_entry {
namespace {

// Any address inside the module names it.
const char kAddressInsideModule = 0;

const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_STEREO,
                                 CLAP_PLUGIN_FEATURE_DISTORTION, nullptr};

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,   clap_identity::kPluginId,    kCranzelName, kCranzelVendorName, "", "", "",
    kCranzelVersionText, clap_identity::kDescription, kFeatures,
};

std::unique_ptr<IPlugCLAP> MakeCranzel() { return std::make_unique<CranzelClap>(); }

// [any thread]
uint32_t PluginCount(const clap_plugin_factory_t*) noexcept { return 1; }

const clap_plugin_descriptor_t* PluginDescriptor(const clap_plugin_factory_t*, uint32_t index) noexcept {
    return index == 0 ? &kDescriptor : nullptr;
}

const clap_plugin_t* CreatePlugin(const clap_plugin_factory_t*, const clap_host_t* host,
                                  const char* pluginId) noexcept {
    if (!pluginId || std::strcmp(pluginId, kDescriptor.id) != 0) return nullptr;
    return MakeClapPlugin(&kDescriptor, host, MakeCranzel);
}

const clap_plugin_factory_t kFactory = {PluginCount, PluginDescriptor, CreatePlugin};

// [any thread] The editor finds its page beside the module: the module names itself
// once, as InitDll does for the VST 3 module.
bool Init(const char*) noexcept {
    platform::PublishModuleInstance(platform::ModuleHandleOf(&kAddressInsideModule));
    return true;
}

void Deinit() noexcept {}

const void* GetFactory(const char* factoryId) noexcept {
    return factoryId && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory : nullptr;
}

}  // namespace
}  // namespace cranzel::clap_entry

extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT, cranzel::clap_entry::Init, cranzel::clap_entry::Deinit, cranzel::clap_entry::GetFactory};
