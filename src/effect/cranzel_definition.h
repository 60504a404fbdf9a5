#pragma once
// The plug-in's identity and parameters: the record it hands to the framework and
// the table its five parameters are built from. Data only; the block processing
// reads the parameters by these indices.

#include <array>

#include "effect/cranzel_editor_size.h"
#include "effect/cranzel_version.h"
#include "framework/param.h"
#include "framework/plugin_config.h"

namespace cranzel {

// The plug-in's and the vendor's names wherever a host shows them (the configuration
// record, the VST 3 class and factory). The version is in effect/cranzel_version.h,
// written by the build.
inline constexpr const char* kCranzelName = "CRANZEL";
inline constexpr const char* kCranzelVendorName = "orlinvex";
// The plug-in's and the vendor's four-character codes; the VST 3 class ID ends with
// them (vst3/cranzel_class_info.h).
inline constexpr int32_t kCranzelEffectId = FourCharCode("Crzl");
inline constexpr int32_t kCranzelVendorId = FourCharCode("Wqfr");

enum CranzelParamIndex : int {
    kParamResolution = 0,
    kParamDownsample = 1,
    kParamGateRate = 2,
    kParamMix = 3,
    kParamVolume = 4,
    kNumParams = 5,
};

// [any thread] The record the plug-in constructor passes to the framework bases.
PluginConfig MakeCranzelConfig() noexcept;

// One row of the parameter table. Every parameter is a continuous percentage with
// the label "%", no group, no flags and a linear shape.
struct CranzelParamDefinition {
    const char* name;
    double defaultValue;
    double minValue;
    double maxValue;
    double step;
};

inline constexpr const char* kCranzelParamLabel = "%";

inline constexpr std::array<CranzelParamDefinition, kNumParams> kCranzelParams{{
    {"Resolution", 50.0, 0.0, 100.0, 0.01},
    {"Downsample", 50.0, 0.0, 100.0, 0.01},
    {"Gate Rate", 0.0, 0.0, 100.0, 0.01},
    {"Mix", 50.0, 0.0, 100.0, 0.01},
    {"Volume", 100.0, 0.0, 100.0, 0.1},
}};

// [construction] Initialises `param` as the table's parameter `index` (0 to kNumParams - 1).
void InitCranzelParam(int index, IParam& param);

// [construction] Initialises the whole parameter list in index order; `paramAt(index)`
// yields a pointer to the IParam object at that index (the editor delegate's GetParam
// in the plug-in class).
template <typename ParamAt>
void InitCranzelParams(ParamAt&& paramAt) {
    for (int index = 0; index < kNumParams; ++index) InitCranzelParam(index, *paramAt(index));
}

}  // namespace cranzel
