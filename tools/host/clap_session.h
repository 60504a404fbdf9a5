#pragma once
// ClapSession: one instance of a CLAP module with its editor window, hosted the way a
// Linux CLAP host hosts it: the host support's ClapInstance with the run loop as its
// timer and descriptor support, activated and processing; a host timer answers what
// the plug-in asked (request_flush, request_callback) within a few milliseconds, and
// records the gesture and value events it sends. The editor goes through the gui
// extension: create, set_scale, get_size, set_parent with the window's X11 ID, show;
// closing hides and destroys it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "clap_instance.h"
#include "clap_module.h"
#include "hosted_session.h"
#include "linux_clap_main_loop.h"
#include "linux_event_loop.h"

namespace cranzel::host {

class ClapSession final : public HostedSession {
public:
    // [ui] An instance of the module's first plug-in with a window named `title` in the
    // window grid's `slot`; null with a one-line reason in `error`.
    static std::unique_ptr<ClapSession> Create(const ClapModule& module, platform::EventLoop& loop, int slot,
                                               const std::string& title, std::string& error);
    ~ClapSession() override;

    bool OpenEditor(std::string& error) override;
    void CloseEditor() override;
    bool SetContentScale(float factor, std::string& error) override;
    bool EditorOpen() const noexcept override { return editorOpen_; }
    bool SetParameter(uint32_t id, double normalized) override;
    double Parameter(uint32_t id) const override;
    std::vector<HandlerEvent> Events() const override { return events_; }
    void ClearEvents() override { events_.clear(); }
    bool Process(int blocks) override;
    std::optional<std::string> HostSupport() const override;
    HostWindow& Window() noexcept override { return *window_; }

private:
    class Answerer;
    ClapSession() = default;
    // [ui] The host's answers to what the plug-in asked, and its events recorded.
    void Answer();
    std::optional<ClapParamInfo> Info(uint32_t id) const;

    platform::EventLoop* loop_ = nullptr;
    std::unique_ptr<HostWindow> window_;
    std::unique_ptr<EventLoopClapMain> mainLoop_;
    std::unique_ptr<ClapInstance> instance_;
    std::vector<ClapParamInfo> params_;
    Steinberg::IPtr<Answerer> answerer_;
    std::vector<HandlerEvent> events_;
    float contentScale_ = 0.0f;
    bool editorOpen_ = false;
};

}  // namespace cranzel::host
