#pragma once
// The host's UI run loop, as the Linux side of the platform seam knows it.
//
// A Linux host has no message loop of the plug-in's own; it offers a
// Steinberg::Linux::IRunLoop (timers and file-descriptor handlers on its UI thread)
// through the host context at initialize and through the IPlugFrame of an attached
// view. The binding offers every run loop it sees here; UI-thread timers and the
// web view's channel use the one known.

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

// [ui] Offers a host run loop. The first one offered is kept while anything uses it;
// timers that were waiting for a run loop start ticking on it.
void OfferHostRunLoop(Steinberg::Linux::IRunLoop* runLoop);

// [ui] The run loop known so far, or null.
Steinberg::IPtr<Steinberg::Linux::IRunLoop> HostRunLoop();

}  // namespace cranzel::platform
