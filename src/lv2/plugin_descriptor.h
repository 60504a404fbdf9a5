#pragma once
// The calls an LV2 host makes on a plug-in instance, for a plug-in class on the LV2
// binding. Everything forwards to IPlugLV2; no exception leaves a host call.
//
//   1. instantiate: one plug-in object at a time (as the VST 3 factory builds them),
//      the sample rate and the largest block from the host's options; a set-up every
//      format refuses (a rate that is no finite number above 0, a block beyond the
//      buffers' limit) gives no instance (null).                             [set-up]
//   2. connect_port, run.                                                     [audio]
//   3. activate, deactivate, cleanup; the options interface, whose sample rate and
//      largest block are refused alike (a bad value, nothing changed).       [set-up]

#include <memory>

#include <lv2/core/lv2.h>

#include "lv2/plug_lv2.h"

namespace cranzel {

// [construction] A new plug-in object, or null.
using Lv2PluginFactory = std::unique_ptr<IPlugLV2> (*)();

// An LV2 descriptor and the plug-in class behind it. Hosts see `descriptor`; the
// instantiate call finds `makePlugin` from the descriptor pointer the host hands back.
struct Lv2PluginDescriptor {
    LV2_Descriptor descriptor;
    Lv2PluginFactory makePlugin;
};

// [any thread] The descriptor of the plug-in `uri` (a string that outlives it), whose
// instances `makePlugin` builds.
Lv2PluginDescriptor MakeLv2PluginDescriptor(const char* uri, Lv2PluginFactory makePlugin) noexcept;

}  // namespace cranzel
