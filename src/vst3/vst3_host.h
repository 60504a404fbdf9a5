#pragma once
// What the VST 3 binding takes from its host for the platform seam: the kind of
// window the host gives the editor view, and what its host context and the view's
// frame offer, handed to the platform in the platform's own terms.
//
// A VST 3 host names the kind of window it passes to IPlugView::attached with a
// platform type. On Linux that is an X11 window ID, and the host's UI thread is
// reached only through the Steinberg::Linux::IRunLoop its host context or its
// IPlugFrame offers; on Windows it is an HWND, the UI thread has a message loop of
// its own, and neither offer carries anything the platform needs.

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::vst3 {

// [any thread] The VST 3 platform type of the editor's parent window here:
// "X11EmbedWindowID" on Linux, "HWND" on Windows.
Steinberg::FIDString EditorWindowType() noexcept;

// [ui] Hands the platform whatever it needs from the host context a plug-in receives
// at initialize. On Linux: the host's run loop, when the context offers one, so
// UI-thread timers tick before any editor view has been opened. Null is ignored.
void OfferHostContext(Steinberg::FUnknown* context);

// [ui] Hands the platform what a view's frame offers before the editor opens in it.
// On Linux: the frame's run loop goes to OfferHostRunLoop, so the web view's channel
// and the UI-thread timers run on the host's UI thread. Null is ignored.
void OfferViewFrame(Steinberg::IPlugFrame* frame);

}  // namespace cranzel::vst3
