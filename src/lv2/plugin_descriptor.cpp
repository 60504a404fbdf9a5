#include "lv2/plugin_descriptor.h"

#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/urid/urid.h>

#include "lv2/lv2_features.h"
#include "lv2/lv2_instance.h"
#include "platform/module_path.h"

namespace cranzel {
namespace {

// Any address inside the module names it.
const char kAddressInsideModule = 0;

// The editor finds its page beside the module: the module names itself once, as
// InitDll does for the VST 3 module.
void PublishModule() noexcept {
    static std::once_flag once;
    std::call_once(once, [] { platform::PublishModuleInstance(platform::ModuleHandleOf(&kAddressInsideModule)); });
}

// Plug-in objects are built one at a time, as the VST 3 factory builds them.
std::mutex& CreateMutex() {
    static std::mutex mutex;
    return mutex;
}

// A number option in any of the atom types hosts use for it; false for others.
bool OptionNumber(const Lv2Instance& instance, const LV2_Options_Option& option, double& value) noexcept {
    // Without a URID map no type is known.
    if (!option.value || instance.atomInt == 0) return false;
    if (option.type == instance.atomInt && option.size == sizeof(int32_t))
        value = *static_cast<const int32_t*>(option.value);
    else if (option.type == instance.atomFloat && option.size == sizeof(float))
        value = *static_cast<const float*>(option.value);
    else if (option.type == instance.atomDouble && option.size == sizeof(double))
        value = *static_cast<const double*>(option.value);
    else
        return false;
    return true;
}

// The largest block among the options given at instantiation, in frames; nothing when
// none says (a length below one frame says nothing either).
std::optional<double> MaxBlockLengthOption(const Lv2Instance& instance, const LV2_Options_Option* options) noexcept {
    if (!options || instance.maxBlockLengthKey == 0) return std::nullopt;
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o) {
        double value = 0.0;
        if (o->key == instance.maxBlockLengthKey && OptionNumber(instance, *o, value) && value >= 1.0) return value;
    }
    return std::nullopt;
}

// [set-up]
LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double sampleRate, const char*,
                       const LV2_Feature* const* features) noexcept {
    PublishModule();
    try {
        auto instance = std::make_unique<Lv2Instance>();
        if (const auto* map = static_cast<const LV2_URID_Map*>(Lv2FeatureData(features, LV2_URID__map))) {
            instance->sampleRateKey = map->map(map->handle, LV2_PARAMETERS__sampleRate);
            instance->maxBlockLengthKey = map->map(map->handle, LV2_BUF_SIZE__maxBlockLength);
            instance->atomInt = map->map(map->handle, LV2_ATOM__Int);
            instance->atomFloat = map->map(map->handle, LV2_ATOM__Float);
            instance->atomDouble = map->map(map->handle, LV2_ATOM__Double);
        }
        const auto* options = static_cast<const LV2_Options_Option*>(Lv2FeatureData(features, LV2_OPTIONS__options));
        // A set-up every format refuses gives no instance: a rate the DSP cannot run
        // at, a block no buffers can hold.
        const std::optional<double> maxBlockLength = MaxBlockLengthOption(*instance, options);
        if (!BindingCore::AcceptsSampleRate(sampleRate) ||
            (maxBlockLength && !BindingCore::AcceptsMaxBlockFrames(*maxBlockLength)))
            return nullptr;
        {
            std::lock_guard lock(CreateMutex());
            // The host hands back the descriptor it called: the one this file made.
            instance->plug = reinterpret_cast<const Lv2PluginDescriptor*>(descriptor)->makePlugin();
        }
        if (!instance->plug ||
            !instance->plug->PrepareForHost(sampleRate, maxBlockLength ? static_cast<int>(*maxBlockLength) : 0))
            return nullptr;
        return instance.release();  // the host's until cleanup
    } catch (const std::exception&) {
        return nullptr;
    }
}

IPlugLV2& Plug(LV2_Handle handle) noexcept { return *static_cast<Lv2Instance*>(handle)->plug; }

// [audio]
void ConnectPort(LV2_Handle handle, uint32_t port, void* data) noexcept { Plug(handle).ConnectPort(port, data); }

// [set-up]
void Activate(LV2_Handle handle) noexcept {
    try {
        Plug(handle).Activate();
    } catch (const std::exception&) {}
}

// [audio]
void Run(LV2_Handle handle, uint32_t sampleCount) noexcept { Plug(handle).Run(sampleCount); }

// [set-up]
void Deactivate(LV2_Handle handle) noexcept {
    try {
        Plug(handle).Deactivate();
    } catch (const std::exception&) {}
}

// [set-up]
void Cleanup(LV2_Handle handle) noexcept { std::unique_ptr<Lv2Instance> gone(static_cast<Lv2Instance*>(handle)); }

// [set-up] Nothing to report: the plug-in only takes options.
uint32_t GetOptions(LV2_Handle, LV2_Options_Option*) noexcept { return LV2_OPTIONS_ERR_UNKNOWN; }

// [set-up, not while running] A new sample rate resets the DSP as a VST 3
// setupProcessing does; a new largest block resizes the buffers. A value every format
// refuses is a bad value here, and changes nothing.
uint32_t SetOptions(LV2_Handle handle, const LV2_Options_Option* options) noexcept {
    auto& instance = *static_cast<Lv2Instance*>(handle);
    uint32_t result = LV2_OPTIONS_SUCCESS;
    try {
        for (const LV2_Options_Option* o = options; o && (o->key != 0 || o->value != nullptr); ++o) {
            double value = 0.0;
            const bool known = o->key == instance.sampleRateKey || o->key == instance.maxBlockLengthKey;
            if (!known || o->key == 0) {
                result |= LV2_OPTIONS_ERR_BAD_KEY;
            } else if (!OptionNumber(instance, *o, value) || !(value > 0.0)) {
                result |= LV2_OPTIONS_ERR_BAD_VALUE;
            } else if (o->key == instance.sampleRateKey) {
                if (!instance.plug->ChangeSampleRate(value)) result |= LV2_OPTIONS_ERR_BAD_VALUE;
            } else if (!BindingCore::AcceptsMaxBlockFrames(value) ||
                       !instance.plug->ChangeMaxBlockLength(static_cast<int>(value))) {
                result |= LV2_OPTIONS_ERR_BAD_VALUE;
            }
        }
    } catch (const std::exception&) {
        result |= LV2_OPTIONS_ERR_UNKNOWN;
    }
    return result;
}

const LV2_Options_Interface kOptionsInterface = {GetOptions, SetOptions};

// [any thread]
const void* ExtensionData(const char* uri) noexcept {
    if (uri && std::string_view(uri) == LV2_OPTIONS__interface) return &kOptionsInterface;
    return nullptr;
}

}  // namespace

Lv2PluginDescriptor MakeLv2PluginDescriptor(const char* uri, Lv2PluginFactory makePlugin) noexcept {
    return {{uri, Instantiate, ConnectPort, Activate, Run, Deactivate, Cleanup, ExtensionData}, makePlugin};
}

}  // namespace cranzel
