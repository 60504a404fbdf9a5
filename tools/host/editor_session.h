#pragma once
// EditorSession: one plug-in instance with its editor window, hosted the way a Linux
// host hosts it. The effect is created from the loaded bundle's factory (a host loads
// a module once, however many instances it makes of it), initialized with a host
// context that offers the UI run loop, given a component handler that records every
// edit, and set up for processing. The editor view is created on demand, given a
// frame, and attached to the session's window by its X11 window ID; closing it
// removes and releases the view.
//
// Threads: everything, audio blocks included, runs on the thread of the run loop.

#include <memory>
#include <string>
#include <vector>

#include "component_handler.h"
#include "effect_instance.h"
#include "host_application.h"
#include "host_frame.h"
#include "host_window.h"
#include "hosted_session.h"
#include "linux_event_loop.h"
#include "pluginterfaces/gui/iplugview.h"
#include "vst3_module.h"

namespace cranzel::host {

class EditorSession final : public HostedSession {
public:
    // [ui] An instance of the module's effect with a window named `title` in the
    // window grid's `slot` (HostWindow::Open); null with a one-line reason in `error`
    // when the effect cannot be hosted or there is no display for its window. The
    // module outlives the session.
    static std::unique_ptr<EditorSession> Create(const Vst3Module& module, platform::EventLoop& loop, int slot,
                                                 const std::string& title, std::string& error);
    ~EditorSession() override;
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // [ui] Creates the view and attaches it to the window; false with a reason when the
    // plug-in has no editor for an X11 window or is already showing it.
    bool OpenEditor(std::string& error) override;
    // [ui] Removes and releases the view; nothing when the editor is not open.
    void CloseEditor() override;
    // [ui] The content scale factor this host uses for its user interface, as a host
    // that scales its windows tells the view (IPlugViewContentScaleSupport): given to
    // every view before its size is asked, and at once to the open one, which then
    // asks the frame for its new size. False when the open view has no scale support.
    bool SetContentScale(float factor, std::string& error) override;
    bool EditorOpen() const noexcept override { return view_ != nullptr; }

    // [ui] setParamNormalized / getParamNormalized on the controller.
    bool SetParameter(uint32_t id, double normalized) override;
    double Parameter(uint32_t id) const override;
    // [ui] What the plug-in told the host's component handler, in order.
    std::vector<HandlerEvent> Events() const override { return handler_->Events(); }
    void ClearEvents() override { handler_->Clear(); }
    // [ui] Runs `blocks` blocks of a stereo test tone through the effect.
    bool Process(int blocks) override;

    HostWindow& Window() noexcept override { return *window_; }
    const std::string& EffectName() const noexcept { return instance_->ClassName(); }

private:
    EditorSession() = default;

    platform::EventLoop* loop_ = nullptr;
    std::unique_ptr<HostWindow> window_;
    Steinberg::IPtr<HostApplication> application_;
    Steinberg::IPtr<ComponentHandler> handler_;
    std::unique_ptr<EffectInstance> instance_;
    Steinberg::IPtr<HostFrame> frame_;
    Steinberg::IPtr<Steinberg::IPlugView> view_;
    float contentScale_ = 0.0f;  // 0: none set
};

}  // namespace cranzel::host
