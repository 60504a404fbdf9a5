#pragma once
// What an LV2 handle points at: one plug-in instance and the host's names for the
// options it may later change. The UI reaches the same record through instance
// access (the host hands it the handle), so it must stay a plain layout both sides
// of the module agree on: both are compiled into the one module.

#include <memory>

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include "lv2/plug_lv2.h"

namespace cranzel {

struct Lv2Instance {
    std::unique_ptr<IPlugLV2> plug;
    // The host's URIDs of what the options interface understands; 0 without a URID map.
    LV2_URID sampleRateKey = 0;
    LV2_URID maxBlockLengthKey = 0;
    LV2_URID atomInt = 0;
    LV2_URID atomFloat = 0;
    LV2_URID atomDouble = 0;
};

// [ui] The plug-in behind a handle from instance access; null for a null handle.
inline IPlugLV2* PluginOfHandle(LV2_Handle handle) noexcept {
    return handle ? static_cast<Lv2Instance*>(handle)->plug.get() : nullptr;
}

}  // namespace cranzel
