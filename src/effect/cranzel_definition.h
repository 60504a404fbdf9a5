#pragma once
// The plug-in's configuration and parameters: the record it hands to the framework
// and the table its five parameters are built from. Data only; the block processing
// reads the parameters by these indices. Who the plug-in is: effect/cranzel_identity.h.

#include <array>

#include "effect/cranzel_editor_size.h"
#include "effect/cranzel_identity.h"
#include "effect/cranzel_version.h"
#include "framework/param.h"
#include "framework/plugin_config.h"

namespace cranzel {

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
