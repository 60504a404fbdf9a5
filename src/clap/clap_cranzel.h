#pragma once
// CranzelClap: the plug-in class on the CLAP binding, the class the module's factory
// creates (clap/entry/clap_entry.cpp). Its direct base is IPlugCLAP.

#include "clap/plug_clap.h"
#include "effect/cranzel_plugin.h"

namespace cranzel {

using CranzelClap = CranzelPlugin<IPlugCLAP>;

}  // namespace cranzel
