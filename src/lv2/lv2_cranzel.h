#pragma once
// CranzelLv2: the plug-in class on the LV2 binding, the class the module's descriptor
// instantiates (lv2/entry/plugin_entry.cpp). Its direct base is IPlugLV2.

#include "effect/cranzel_plugin.h"
#include "lv2/plug_lv2.h"

namespace cranzel {

using CranzelLv2 = CranzelPlugin<IPlugLV2>;

}  // namespace cranzel
