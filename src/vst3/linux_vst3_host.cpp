// Linux side of what the VST 3 host offers: X11 window IDs, and the run loop of the
// host context or the view's frame as the only way onto the host's UI thread.

#include "vst3/vst3_host.h"

#include "platform/linux_run_loop.h"

namespace cranzel::vst3 {

Steinberg::FIDString EditorWindowType() noexcept { return Steinberg::kPlatformTypeX11EmbedWindowID; }

void OfferHostContext(Steinberg::FUnknown* context) {
    if (!context) return;
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(context);
    if (runLoop) platform::OfferHostRunLoop(runLoop);
}

void OfferViewFrame(Steinberg::IPlugFrame* frame) {
    if (!frame) return;
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(frame);
    if (runLoop) platform::OfferHostRunLoop(runLoop);
}

}  // namespace cranzel::vst3
