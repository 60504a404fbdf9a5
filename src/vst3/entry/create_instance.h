#pragma once
// The one hook the module entry needs from the plug-in: how to make an instance.
//
// The plug-in class code defines it; the factory's create function calls it with the
// process-wide create-instance lock held, so constructions never overlap.

#include "pluginterfaces/base/funknown.h"

namespace cranzel {

// [any thread, serialised by the create-instance lock] Constructs one plug-in object
// and returns it with the one reference the caller owns (as its IAudioProcessor
// interface, an FUnknown), or null. `context` is the class's registered context
// (null for the plug-in's class) and is not used.
Steinberg::FUnknown* CreateCranzelInstance(void* context);

}  // namespace cranzel
