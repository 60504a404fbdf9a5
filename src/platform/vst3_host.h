#pragma once
// The window a host gives the editor view, as the platform knows it.
//
// A VST 3 host names the kind of window it passes to IPlugView::attached with a
// platform type. On Linux that is an X11 window ID, and the host's UI thread is
// reached only through the Steinberg::Linux::IRunLoop its IPlugFrame offers; on
// Windows it is an HWND, and the thread has a message loop of its own.

#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

// [any thread] The VST 3 platform type of the editor's parent window here:
// "X11EmbedWindowID" on Linux, "HWND" on Windows.
Steinberg::FIDString EditorWindowType() noexcept;

// [ui] Hands the platform what a view's frame offers before the editor opens in it.
// On Linux: the frame's run loop goes to OfferHostRunLoop, so the web view's channel
// and the UI-thread timers run on the host's UI thread. Null is ignored.
void OfferViewFrame(Steinberg::IPlugFrame* frame);

}  // namespace cranzel::platform
