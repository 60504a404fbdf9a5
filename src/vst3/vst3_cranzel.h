#pragma once
// Cranzel: the plug-in class on the VST 3 binding, the class the module's factory
// creates (vst3/entry/create_instance.h). Its direct base is IPlugVST3.

#include "effect/cranzel_plugin.h"
#include "vst3/plug_vst3.h"

namespace cranzel {

using Cranzel = CranzelPlugin<IPlugVST3>;

// Compiled once, in vst3/vst3_cranzel.cpp.
extern template class CranzelPlugin<IPlugVST3>;

}  // namespace cranzel
