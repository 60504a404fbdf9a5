#pragma once
// HostFrame: the IPlugFrame the host gives the editor view. A resize the plug-in
// asks for resizes the host's window, then tells the view its new size, as hosts
// do; the frame also answers Steinberg::Linux::IRunLoop with the host's UI run
// loop, which is how a Linux plug-in reaches the host's UI thread.

#include "pluginterfaces/gui/iplugview.h"

#include "ref_counted.h"

namespace cranzel::host {

class HostWindow;

class HostFrame final : public RefCounted<HostFrame, Steinberg::IPlugFrame> {
public:
    // [ui] `window` and `runLoop` outlive every view the frame is given to.
    HostFrame(HostWindow& window, Steinberg::Linux::IRunLoop& runLoop) : window_(&window), runLoop_(&runLoop) {}

    // [ui] The view the host shows: its size may change.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override;
    // [any thread] IPlugFrame, FUnknown, and IRunLoop (the host's run loop object).
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

    // [ui] Resize requests the frame has seen, granted or not.
    int ResizeRequests() const noexcept { return resizeRequests_; }

private:
    HostWindow* window_;
    Steinberg::Linux::IRunLoop* runLoop_;
    int resizeRequests_ = 0;
};

}  // namespace cranzel::host
