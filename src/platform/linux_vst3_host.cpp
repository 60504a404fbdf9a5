// Linux side of the editor window: X11 window IDs, and the frame's run loop as the
// only way onto the host's UI thread.

#include "platform/editor_window.h"

#include "platform/run_loop.h"

namespace cranzel::platform {

Steinberg::FIDString EditorWindowType() noexcept { return Steinberg::kPlatformTypeX11EmbedWindowID; }

void OfferViewFrame(Steinberg::IPlugFrame* frame) {
    if (!frame) return;
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(frame);
    if (runLoop) OfferHostRunLoop(runLoop);
}

}  // namespace cranzel::platform
