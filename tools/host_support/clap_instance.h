#pragma once
// ClapInstance: one CLAP plug-in instance, hosted the way a CLAP host hosts it. The
// host it sees (clap_host_t) offers params (request_flush), gui (request_resize),
// state, latency, thread-check and, with a main loop, timer-support and
// posix-fd-support; what the plug-in asks of it is recorded. Requests that a host
// answers later (a flush, a main-thread callback) wait for ServeRequests, which the
// owner calls on its main thread as a host's loop would.
//
// Threads: every call is the host's main thread's, but Process and a Flush while
// active, which play its audio thread (thread-check answers so meanwhile).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <clap/clap.h>

namespace cranzel::host {

// What the host's main loop offers a plug-in through timer-support and
// posix-fd-support; each callback comes on the main thread.
class ClapMainLoop {
public:
    virtual ~ClapMainLoop() = default;
    // [ui] A periodic timer, its ID in `id`; false when it cannot be had.
    virtual bool AddTimer(uint32_t periodMs, std::function<void()> tick, uint64_t& id) = 0;
    virtual bool RemoveTimer(uint64_t id) = 0;
    // [ui] `fd` watched for reading; false when it cannot be.
    virtual bool AddFd(int fd, std::function<void()> readable) = 0;
    virtual bool RemoveFd(int fd) = 0;
};

struct ClapParamInfo {
    clap_id id = 0;
    uint32_t flags = 0;
    std::string name;
    double minValue = 0.0;
    double maxValue = 0.0;
    double defaultValue = 0.0;
};

// A parameter value for the plug-in, at a frame of the block.
struct ClapParamEvent {
    clap_id id = 0;
    uint32_t time = 0;
    double value = 0.0;
};

// What the plug-in sent the host: a gesture (begin, end) or a value.
struct ClapOutEvent {
    uint16_t type = 0;  // CLAP_EVENT_PARAM_GESTURE_BEGIN, _END or CLAP_EVENT_PARAM_VALUE
    clap_id id = 0;
    double value = 0.0;
};

class ClapInstance {
public:
    struct Options {
        std::string hostName = "cranzel-host";
        std::string hostVersion = "1.0";
        bool threadCheck = true;
        // Null: no timer-support and no posix-fd-support.
        ClapMainLoop* mainLoop = nullptr;
        // The host's answer to the plug-in's request_resize (physical pixels); null
        // accepts every size.
        std::function<bool(uint32_t, uint32_t)> onResize;
    };
    using Create = std::function<const clap_plugin_t*(const clap_host_t*)>;

    // [ui] Creates and initializes the plug-in; null with a one-line reason.
    static std::unique_ptr<ClapInstance> Make(const Create& create, Options options, std::string& error);
    // [ui] Closes the gui, stops, deactivates and destroys the plug-in.
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t* Plugin() const noexcept { return plugin_; }
    template <typename Extension>
    const Extension* PluginExtension(const char* id) const {
        return static_cast<const Extension*>(plugin_->get_extension(plugin_, id));
    }
    const clap_plugin_gui_t* Gui() const noexcept { return gui_; }
    const clap_plugin_params_t* Params() const noexcept { return params_; }

    // ---- Parameters [main-thread] ----------------------------------------------------
    std::vector<ClapParamInfo> Parameters() const;
    std::optional<ClapParamInfo> FindParameter(const std::string& name) const;  // case-insensitive
    std::optional<double> Value(clap_id id) const;
    std::string ValueText(clap_id id, double value) const;  // "<refused>" when refused
    std::optional<double> TextValue(clap_id id, const std::string& text) const;

    // ---- Processing ---------------------------------------------------------------------
    bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    bool Active() const noexcept { return active_; }
    // [audio] One block with these ports and events; false on CLAP_PROCESS_ERROR.
    bool Process(const clap_audio_buffer_t* inputs, uint32_t inputCount, clap_audio_buffer_t* outputs,
                 uint32_t outputCount, uint32_t frames, std::span<const ClapParamEvent> events,
                 const clap_event_transport_t* transport = nullptr);
    // [audio] A stereo 32-bit block; a null `inputs` hands no input port.
    bool ProcessStereo(const float* const* inputs, float* const* outputs, uint32_t frames,
                       std::span<const ClapParamEvent> events);
    // [audio or ui, never during a block: audio while active] params.flush with these events.
    void Flush(std::span<const ClapParamEvent> events);

    // ---- What the plug-in asked ------------------------------------------------------------
    // [ui] A flush (when one was asked) and on_main_thread (when asked for).
    void ServeRequests();
    bool FlushRequested() const noexcept { return flushRequested_; }
    bool CallbackRequested() const noexcept { return callbackRequested_; }
    const std::vector<ClapOutEvent>& OutEvents() const noexcept { return outEvents_; }
    void ClearOutEvents() { outEvents_.clear(); }
    const std::vector<std::pair<uint32_t, uint32_t>>& ResizeRequests() const noexcept { return resizeRequests_; }
    int ValueRescans() const noexcept { return valueRescans_; }
    int TimersNow() const noexcept { return timers_; }
    int FdsNow() const noexcept { return fds_; }

    // ---- State [main-thread] -------------------------------------------------------------
    // The plug-in's state, written through a stream that takes at most `piece` bytes a call.
    std::optional<std::vector<uint8_t>> SaveState(std::size_t piece = SIZE_MAX) const;
    // Loads `bytes` through a stream that hands at most `piece` bytes a call.
    bool LoadState(const std::vector<uint8_t>& bytes, std::size_t piece = SIZE_MAX) const;

private:
    ClapInstance() = default;
    static ClapInstance& Of(const clap_host_t* host) { return *static_cast<ClapInstance*>(host->host_data); }
    static const void* HostExtension(const clap_host_t* host, const char* id);
    void PushOut(const clap_event_header_t& header);
    void OnTimer(uint64_t id);
    void OnFd(int fd);

    Options options_;
    clap_host_t host_{};
    const clap_plugin_t* plugin_ = nullptr;
    const clap_plugin_params_t* params_ = nullptr;
    const clap_plugin_gui_t* gui_ = nullptr;
    std::thread::id mainThread_;
    bool inAudioCall_ = false;
    bool active_ = false;
    bool processing_ = false;
    // Asked for from any thread, as a host's request calls may be.
    std::atomic<bool> flushRequested_{false};
    std::atomic<bool> callbackRequested_{false};
    std::vector<ClapOutEvent> outEvents_;
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests_;
    int valueRescans_ = 0;
    int timers_ = 0;
    int fds_ = 0;
};

}  // namespace cranzel::host
