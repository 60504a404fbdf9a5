// The module's plug-in side toward LV2 hosts: the descriptor of the one plug-in,
// whose calls are the binding's (lv2/plugin_descriptor.h) on CranzelLv2 objects.

#include <memory>

#include <lv2/core/lv2.h>

#include "effect/cranzel_identity.h"
#include "lv2/lv2_cranzel.h"
#include "lv2/plugin_descriptor.h"

namespace cranzel::lv2_entry {
namespace {

std::unique_ptr<IPlugLV2> MakeCranzel() { return std::make_unique<CranzelLv2>(); }

const Lv2PluginDescriptor kDescriptor = MakeLv2PluginDescriptor(lv2_identity::kPluginUri, MakeCranzel);

}  // namespace
}  // namespace cranzel::lv2_entry

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    return index == 0 ? &cranzel::lv2_entry::kDescriptor.descriptor : nullptr;
}
