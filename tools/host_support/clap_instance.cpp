/*
 * Drives one plug-in through CLAP's C interface and answers the calls it makes back. Make fills
 * the host table before it creates and initializes the plug-in; callbacks then find their instance
 * through host_data. Process and Flush wrap the caller's events in a list on the stack and collect
 * the plug-in's answers in outEvents_, where they pile up until ClearOutEvents. Requests only set
 * flags, which ServeRequests turns into calls later. Activation encloses processing, so teardown
 * stops, deactivates and destroys in that order.
 */
#include "clap_instance.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace cranzel::host {
namespace {

// The input events of one call, as the plug-in reads them.
struct InputList {
    std::vector<clap_event_param_value_t> events;
    // The table carries this object's own address as its ctx, so an InputList must stay where it
    // was built; a copy would still point at the first one.
    clap_input_events_t list{this, Size, Get};

    // The events keep the caller's order. CLAP wants them sorted by time, so the caller has to
    // pass them that way.
    explicit InputList(std::span<const ClapParamEvent> given) {
        for (const ClapParamEvent& e : given) {
            // Zeroing leaves the cookie null, which tells the plug-in to find the parameter by its
            // ID.
            clap_event_param_value_t event{};
            event.header = {sizeof event, e.time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
            event.param_id = e.id;
            // In CLAP, -1 in the note ID, port, channel and key is a wildcard: the value applies
            // to the whole parameter and not to one voice.
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = e.value;
            events.push_back(event);
        }
    }
    static uint32_t Size(const clap_input_events_t* list) {
        return static_cast<uint32_t>(static_cast<const InputList*>(list->ctx)->events.size());
    }
    // The header is the first member of the event, so the plug-in can cast the pointer back to the
    // full type. The vector no longer grows once the constructor is done, so the pointers stay
    // valid for the whole call; an index past the end gives null.
    static const clap_event_header_t* Get(const clap_input_events_t* list, uint32_t index) {
        const auto& events = static_cast<const InputList*>(list->ctx)->events;
        return index < events.size() ? &events[index].header : nullptr;
    }
};

// The sizes are compared first because std::equal takes no end for `b` and would read past a
// shorter one. The casts to unsigned char matter because tolower is undefined for negative values,
// which a plain char can hold in non-ASCII names.
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::unique_ptr<ClapInstance> ClapInstance::Make(const Create& create, Options options, std::string& error) {
    // The instance lives on the heap from the start, since the plug-in keeps the address of host_
    // and host_data points back here; neither may move.
    std::unique_ptr<ClapInstance> instance(new ClapInstance());
    instance->options_ = std::move(options);
    instance->mainThread_ = std::this_thread::get_id();
    clap_host_t& host = instance->host_;
    host.clap_version = CLAP_VERSION;
    host.host_data = instance.get();
    // This points into options_, so the options are moved in first and their strings must not
    // change while the plug-in lives.
    host.name = instance->options_.hostName.c_str();
    host.vendor = "orlinvex";
    host.url = "";
    host.version = instance->options_.hostVersion.c_str();
    host.get_extension = HostExtension;
    host.request_restart = [](const clap_host_t*) {};
    // Only a flag is set, as the plug-in may ask from any thread or from inside another call; the
    // work waits for ServeRequests.
    host.request_process = [](const clap_host_t* h) { Of(h).flushRequested_ = true; };
    host.request_callback = [](const clap_host_t* h) { Of(h).callbackRequested_ = true; };
    instance->plugin_ = create(&host);
    if (!instance->plugin_) {
        error = "the factory made no plug-in";
        return nullptr;
    }
    if (!instance->plugin_->init(instance->plugin_)) {
        // A plug-in that refused init must still be destroyed. Clearing the pointer afterwards
        // keeps the destructor from destroying it a second time.
        instance->plugin_->destroy(instance->plugin_);
        instance->plugin_ = nullptr;
        error = "the plug-in refused init";
        return nullptr;
    }
    // Extensions are queried only after init, as CLAP requires. Either pointer may be null; the
    // parameter methods check params_ before each use.
    instance->params_ = instance->PluginExtension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    instance->gui_ = instance->PluginExtension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    return instance;
}

ClapInstance::~ClapInstance() {
    // Null after a failed Make, when there is nothing left to undo.
    if (!plugin_) return;
    if (processing_) StopProcessing();
    if (active_) Deactivate();
    plugin_->destroy(plugin_);
}

// ---- The host's extensions ------------------------------------------------------------------

const void* ClapInstance::HostExtension(const clap_host_t* host, const char* id) {
    ClapInstance& self = Of(host);
    // These tables are static and shared by all instances. Their lambdas capture nothing, so they
    // convert to plain C function pointers, and each finds its instance through the host pointer
    // it is given.
    static const clap_host_params_t params = {
        [](const clap_host_t* h, clap_param_rescan_flags flags) {
            if (flags & CLAP_PARAM_RESCAN_VALUES) ++Of(h).valueRescans_;
        },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t* h) { Of(h).flushRequested_ = true; },
    };
    static const clap_host_gui_t gui = {
        [](const clap_host_t*) {},
        [](const clap_host_t* h, uint32_t width, uint32_t height) {
            ClapInstance& self = Of(h);
            // The request is recorded before it is answered, so refused sizes are in the list too.
            self.resizeRequests_.emplace_back(width, height);
            return !self.options_.onResize || self.options_.onResize(width, height);
        },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*, bool) {},
    };
    // The thread roles are played by a flag: during Process the same thread answers no to
    // main-thread and yes to audio-thread, and the reverse outside it.
    static const clap_host_thread_check_t threadCheck = {
        [](const clap_host_t* h) { return std::this_thread::get_id() == Of(h).mainThread_ && !Of(h).inAudioCall_; },
        [](const clap_host_t* h) { return Of(h).inAudioCall_; },
    };
    static const clap_host_latency_t latency = {[](const clap_host_t*) {}};
    static const clap_host_state_t state = {[](const clap_host_t*) {}};
    static const clap_host_timer_support_t timers = {
        [](const clap_host_t* h, uint32_t periodMs, clap_id* timerId) {
            ClapInstance& self = Of(h);
            if (!timerId) return false;
            // The tick needs its ID, known once AddTimer returns (no tick comes before:
            // both happen on the main thread).
            auto known = std::make_shared<uint64_t>(0);
            // The callback and the output argument share one integer: AddTimer writes the ID into
            // it, and each later tick reads it from there.
            if (!self.options_.mainLoop->AddTimer(
                    periodMs, [&self, known] { self.OnTimer(*known); }, *known))
                return false;
            *timerId = static_cast<clap_id>(*known);
            ++self.timers_;
            return true;
        },
        [](const clap_host_t* h, clap_id timerId) {
            ClapInstance& self = Of(h);
            if (!self.options_.mainLoop->RemoveTimer(timerId)) return false;
            --self.timers_;
            return true;
        },
    };
    static const clap_host_posix_fd_support_t fds = {
        [](const clap_host_t* h, int fd, clap_posix_fd_flags_t) {
            ClapInstance& self = Of(h);
            if (!self.options_.mainLoop->AddFd(fd, [&self, fd] { self.OnFd(fd); })) return false;
            ++self.fds_;
            return true;
        },
        [](const clap_host_t*, int, clap_posix_fd_flags_t) { return true; },
        [](const clap_host_t* h, int fd) {
            ClapInstance& self = Of(h);
            if (!self.options_.mainLoop->RemoveFd(fd)) return false;
            --self.fds_;
            return true;
        },
    };
    if (std::strcmp(id, CLAP_EXT_PARAMS) == 0) return &params;
    if (std::strcmp(id, CLAP_EXT_GUI) == 0) return &gui;
    if (std::strcmp(id, CLAP_EXT_LATENCY) == 0) return &latency;
    if (std::strcmp(id, CLAP_EXT_STATE) == 0) return &state;
    if (std::strcmp(id, CLAP_EXT_THREAD_CHECK) == 0) return self.options_.threadCheck ? &threadCheck : nullptr;
    // Without a main loop these two are not offered, which is why their callbacks use mainLoop
    // without a null check.
    if (self.options_.mainLoop) {
        if (std::strcmp(id, CLAP_EXT_TIMER_SUPPORT) == 0) return &timers;
        if (std::strcmp(id, CLAP_EXT_POSIX_FD_SUPPORT) == 0) return &fds;
    }
    return nullptr;
}

void ClapInstance::OnTimer(uint64_t id) {
    if (const auto* support = PluginExtension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT))
        support->on_timer(plugin_, static_cast<clap_id>(id));
}

void ClapInstance::OnFd(int fd) {
    if (const auto* support = PluginExtension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT))
        support->on_fd(plugin_, fd, CLAP_POSIX_FD_READ);
}

// ---- Parameters -----------------------------------------------------------------------------

std::vector<ClapParamInfo> ClapInstance::Parameters() const {
    std::vector<ClapParamInfo> found;
    if (!params_) return found;
    const uint32_t count = params_->count(plugin_);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info{};
        // A parameter the plug-in gives no info for is skipped, so the result can be shorter than
        // its count, and a position in it need not be the plug-in's index.
        if (!params_->get_info(plugin_, i, &info)) continue;
        found.push_back({info.id, info.flags, info.name, info.min_value, info.max_value, info.default_value});
    }
    return found;
}

// Reads the whole parameter list anew on each call; if names differ only in case, the first one
// wins.
std::optional<ClapParamInfo> ClapInstance::FindParameter(const std::string& name) const {
    for (const ClapParamInfo& info : Parameters())
        if (SameName(info.name, name)) return info;
    return std::nullopt;
}

std::optional<double> ClapInstance::Value(clap_id id) const {
    double value = 0.0;
    if (!params_ || !params_->get_value(plugin_, id, &value)) return std::nullopt;
    return value;
}

std::string ClapInstance::ValueText(clap_id id, double value) const {
    char text[256] = {};
    if (!params_ || !params_->value_to_text(plugin_, id, value, text, sizeof text)) return "<refused>";
    return text;
}

std::optional<double> ClapInstance::TextValue(clap_id id, const std::string& text) const {
    double value = 0.0;
    if (!params_ || !params_->text_to_value(plugin_, id, text.c_str(), &value)) return std::nullopt;
    return value;
}

// ---- Processing ---------------------------------------------------------------------------

bool ClapInstance::Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames) {
    // A second Activate is refused without touching the plug-in, so new rates or block sizes need
    // a Deactivate first.
    if (active_) return false;
    active_ = plugin_->activate(plugin_, sampleRate, minFrames, maxFrames);
    return active_;
}

void ClapInstance::Deactivate() {
    if (!active_) return;
    // CLAP forbids deactivating a plug-in that is still processing.
    if (processing_) StopProcessing();
    plugin_->deactivate(plugin_);
    active_ = false;
}

bool ClapInstance::StartProcessing() {
    // start_processing belongs to the audio thread, so thread-check has to answer that way while
    // it runs; StopProcessing does the same.
    inAudioCall_ = true;
    processing_ = plugin_->start_processing(plugin_);
    inAudioCall_ = false;
    return processing_;
}

void ClapInstance::StopProcessing() {
    if (!processing_) return;
    inAudioCall_ = true;
    plugin_->stop_processing(plugin_);
    inAudioCall_ = false;
    processing_ = false;
}

// Keeps parameter values and gestures from the core event space and drops everything else. The
// size is checked before each cast, so a short event is never read past its end. Gestures carry no
// value and are stored with 0.0.
void ClapInstance::PushOut(const clap_event_header_t& header) {
    if (header.space_id != CLAP_CORE_EVENT_SPACE_ID) return;
    if (header.type == CLAP_EVENT_PARAM_VALUE && header.size >= sizeof(clap_event_param_value_t)) {
        const auto& event = reinterpret_cast<const clap_event_param_value_t&>(header);
        outEvents_.push_back({header.type, event.param_id, event.value});
    } else if ((header.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || header.type == CLAP_EVENT_PARAM_GESTURE_END) &&
               header.size >= sizeof(clap_event_param_gesture_t)) {
        outEvents_.push_back({header.type, reinterpret_cast<const clap_event_param_gesture_t&>(header).param_id, 0.0});
    }
}

namespace {
struct OutputList {
    ClapInstance* owner;
    std::function<void(const clap_event_header_t&)> push;
    clap_output_events_t list{this, TryPush};
    // Reports success even for an event PushOut drops, so the plug-in does not take it for a full
    // queue; only a null event is refused.
    static bool TryPush(const clap_output_events_t* list, const clap_event_header_t* event) {
        if (!event) return false;
        static_cast<const OutputList*>(list->ctx)->push(*event);
        return true;
    }
};
}  // namespace

bool ClapInstance::Process(const clap_audio_buffer_t* inputs, uint32_t inputCount, clap_audio_buffer_t* outputs,
                           uint32_t outputCount, uint32_t frames, std::span<const ClapParamEvent> events,
                           const clap_event_transport_t* transport) {
    InputList in(events);
    OutputList out{this, [this](const clap_event_header_t& header) { PushOut(header); }};
    clap_process_t process{};
    // CLAP's value for a host that has no steady sample clock.
    process.steady_time = -1;
    process.frames_count = frames;
    // Null tells the plug-in that the host runs free, with no transport.
    process.transport = transport;
    process.audio_inputs = inputs;
    process.audio_outputs = outputs;
    process.audio_inputs_count = inputCount;
    process.audio_outputs_count = outputCount;
    process.in_events = &in.list;
    process.out_events = &out.list;
    inAudioCall_ = true;
    const clap_process_status status = plugin_->process(plugin_, &process);
    inAudioCall_ = false;
    // Any status but an error counts as success, including those that say the plug-in may sleep.
    return status != CLAP_PROCESS_ERROR;
}

bool ClapInstance::ProcessStereo(const float* const* inputs, float* const* outputs, uint32_t frames,
                                 std::span<const ClapParamEvent> events) {
    // Zeroing leaves data64 null, so only 32-bit samples are offered, and constant_mask at 0, so
    // no channel is claimed to be constant.
    clap_audio_buffer_t in{};
    in.data32 = const_cast<float**>(inputs);
    in.channel_count = 2;
    clap_audio_buffer_t out{};
    out.data32 = const_cast<float**>(outputs);
    out.channel_count = 2;
    return Process(inputs ? &in : nullptr, inputs ? 1 : 0, &out, 1, frames, events);
}

void ClapInstance::Flush(std::span<const ClapParamEvent> events) {
    if (!params_) return;
    InputList in(events);
    OutputList out{this, [this](const clap_event_header_t& header) { PushOut(header); }};
    // CLAP puts flush on the audio thread while the plug-in is active and on the main thread
    // otherwise, so thread-check follows active_.
    inAudioCall_ = active_;
    params_->flush(plugin_, &in.list, &out.list);
    inAudioCall_ = false;
}

void ClapInstance::ServeRequests() {
    // Each flag is cleared before its call, so a request made during the call is kept. If
    // on_main_thread asks for another callback, the flag is set again and the next ServeRequests
    // answers it.
    if (flushRequested_.exchange(false)) Flush({});
    if (callbackRequested_.exchange(false)) plugin_->on_main_thread(plugin_);
}

// ---- State ------------------------------------------------------------------------------

std::optional<std::vector<uint8_t>> ClapInstance::SaveState(std::size_t piece) const {
    const auto* state = PluginExtension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!state) return std::nullopt;
    struct Sink {
        std::vector<uint8_t> bytes;
        // At least 1, since a stream that takes 0 bytes a call could never make progress.
        std::size_t piece;
    } sink{{}, std::max<std::size_t>(piece, 1)};
    clap_ostream_t stream{&sink, [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
                              auto& to = *static_cast<Sink*>(s->ctx);
                              // Taking less than offered makes the plug-in loop over its writes:
                              // with a piece of 4, a 10-byte state arrives as 4, 4 and 2 bytes.
                              const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(size), to.piece);
                              const auto* bytes = static_cast<const uint8_t*>(buffer);
                              to.bytes.insert(to.bytes.end(), bytes, bytes + n);
                              return static_cast<int64_t>(n);
                          }};
    if (!state->save(plugin_, &stream)) return std::nullopt;
    return sink.bytes;
}

bool ClapInstance::LoadState(const std::vector<uint8_t>& bytes, std::size_t piece) const {
    const auto* state = PluginExtension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (!state) return false;
    struct Source {
        const std::vector<uint8_t>& bytes;
        std::size_t at;
        std::size_t piece;
    } source{bytes, 0, std::max<std::size_t>(piece, 1)};
    clap_istream_t stream{
        &source, [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
            auto& from = *static_cast<Source*>(s->ctx);
            // The smallest of the plug-in's buffer, the piece and what remains. For 10 bytes and a
            // piece of 4 the reads give 4, 4, 2 and then 0, which CLAP defines as the end of the
            // stream.
            const std::size_t n = std::min({static_cast<std::size_t>(size), from.piece, from.bytes.size() - from.at});
            // An empty vector may have a null data pointer, which memcpy must not be given even
            // for 0 bytes.
            if (n > 0) std::memcpy(buffer, from.bytes.data() + from.at, n);
            from.at += n;
            return static_cast<int64_t>(n);
        }};
    return state->load(plugin_, &stream);
}

}  // namespace cranzel::host
