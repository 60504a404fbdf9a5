/*
 * Carries out the resize a view asks for and hands out the host's run loop through queryInterface.
 */
#include "host_frame.h"

#include "host_window.h"

namespace cranzel::host {

Steinberg::tresult PLUGIN_API HostFrame::resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) {
    ++resizeRequests_;
    if (!view || !newSize) return Steinberg::kInvalidArgument;
    // The view adjusts a copy, so the caller's rectangle stays as it was and the window and onSize
    // get the same final size.
    Steinberg::ViewRect size = *newSize;
    // The view keeps the last word on sizes it cannot take.
    view->checkSizeConstraint(&size);
    window_->Resize(size.getWidth(), size.getHeight(), view->canResize() != Steinberg::kResultTrue);
    view->onSize(&size);
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostFrame::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (obj && Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop::iid)) {
        // The caller receives a reference of its own and has to release it.
        runLoop_->addRef();
        *obj = runLoop_;
        return Steinberg::kResultOk;
    }
    return RefCounted::queryInterface(iid, obj);
}

}  // namespace cranzel::host
