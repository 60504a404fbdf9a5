#pragma once
// What the platform can use of the host context a plug-in receives at initialize.

#include "pluginterfaces/base/funknown.h"

namespace cranzel::platform {

// [ui] Hands the platform side whatever it needs from the host context. On Linux
// that is the host's run loop, when the context offers one, so UI-thread timers
// tick before any editor view has been opened. Null is ignored.
void OfferHostContext(Steinberg::FUnknown* context);

}  // namespace cranzel::platform
