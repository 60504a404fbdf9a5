#pragma once
// HostedSession: one plug-in instance with its editor window, whatever the format
// that hosts it: what the command channel drives (control_channel.h). EditorSession
// hosts a VST 3 bundle, ClapSession a CLAP module; both run everything, audio blocks
// included, on the thread of the run loop.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "component_handler.h"
#include "host_window.h"
#include "realtime_tone.h"

namespace cranzel::host {

class HostedSession {
public:
    virtual ~HostedSession() = default;

    // [ui] Opens the editor in the session's window; false with a reason when the
    // plug-in has no editor for an X11 window or is already showing it.
    virtual bool OpenEditor(std::string& error) = 0;
    // [ui] Closes it; nothing when it is not open.
    virtual void CloseEditor() = 0;
    // [ui] Destroys the window, with the editor still in it when it is open, then
    // closes the editor, as hosts that close a session do; the session has no window
    // from then on (OpenEditor fails).
    void DropWindow() {
        Window().Destroy();
        CloseEditor();
    }
    // [ui] The content scale factor this host uses for its user interface, given to
    // the editor before its size is asked, and at once to the open one.
    virtual bool SetContentScale(float factor, std::string& error) = 0;
    virtual bool EditorOpen() const noexcept = 0;
    // [ui] A host edit of parameter `id` to the normalized `value`, and the value now.
    virtual bool SetParameter(uint32_t id, double normalized) = 0;
    virtual double Parameter(uint32_t id) const = 0;
    // [ui] What the plug-in told the host about its parameters, in order (a CLAP
    // host's gesture and value events in the VST 3 handler's terms, values normalized).
    virtual std::vector<HandlerEvent> Events() const = 0;
    virtual void ClearEvents() = 0;
    // [ui] Runs `blocks` blocks of a stereo test tone; the same continuously in real time.
    virtual bool Process(int blocks) = 0;
    void StartTone() { tone_->Start(); }
    void StopTone() { tone_->Stop(); }
    // [ui] What the plug-in asked of the host's main thread, for a host that offers it
    // (CLAP timer-support and posix-fd-support): "timers <n> fds <n>".
    virtual std::optional<std::string> HostSupport() const { return std::nullopt; }

    virtual HostWindow& Window() noexcept = 0;
    int WindowWidth() { return Window().Width(); }
    int WindowHeight() { return Window().Height(); }

protected:
    // What the plug-in is started with, in either format.
    static constexpr double kSampleRate = 48000.0;
    static constexpr int kBlockFrames = 512;

    // [ui] The tone's buffers and its real-time clock, which calls Process; once the
    // plug-in runs.
    void PrepareTone(Steinberg::Linux::IRunLoop& loop);
    // [ui] The tone's next block in both channels, to be processed in place, as many
    // hosts process.
    std::array<float*, 2> NextToneBlock();
    // [ui] Stops the clock for good, before the plug-in goes.
    void EndTone() { tone_.reset(); }

private:
    std::vector<float> left_, right_;
    double tonePhase_ = 0.0;
    std::unique_ptr<RealtimeTone> tone_;
};

}  // namespace cranzel::host
