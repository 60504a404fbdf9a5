/*
 * Asks the host's context for its run loop interface and offers that one, when present, onwards.
 */
#include "platform/host_context.h"

#include "platform/run_loop.h"

namespace cranzel::platform {

void OfferHostContext(Steinberg::FUnknown* context) {
    if (!context) return;
    Steinberg::FUnknownPtr<Steinberg::Linux::IRunLoop> runLoop(context);
    if (runLoop) OfferHostRunLoop(runLoop);
}

}  // namespace cranzel::platform
