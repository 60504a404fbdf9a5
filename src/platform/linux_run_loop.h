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

// [ui] Offers a host run loop. The first one offered is kept (one reference) as long
// as at least one timer runs and given back with the last timer's cancel; timers that
// were waiting for a run loop start ticking on it. While one is kept, later offers
// are ignored; an offer while no timer runs is not kept, since nothing would use it.
// Null is ignored.
void OfferHostRunLoop(Steinberg::Linux::IRunLoop* runLoop);

// [any thread] The run loop kept so far, or null. The caller's reference is its own.
Steinberg::IPtr<Steinberg::Linux::IRunLoop> HostRunLoop();

}  // namespace cranzel::platform
