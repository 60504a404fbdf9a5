/*
 * Runs a CLAP plug-in inside a small host: Create opens the window, makes and starts the instance
 * and registers a repeating timer. On each tick Answer serves what the plug-in asked for and turns
 * its output events into recorded edits. SetParameter and a successful Process call Answer
 * themselves, so their events are recorded before they return. Callers deal in normalized values
 * from 0 to 1, and the plug-in in plain values within the ranges that Create reads once.
 */
#include "clap_session.h"

#include <array>
#include <cstdint>

#include "effect/cranzel_editor_size.h"
#include "ref_counted.h"

namespace cranzel::host {
namespace {

// How soon the host answers a flush or a main-thread callback it was asked for.
constexpr Steinberg::Linux::TimerInterval kAnswerMs = 5;

}  // namespace

// The loop works with a counted handler object, not with the session itself. Detach clears the
// pointer back, so a tick that comes after it does nothing instead of reaching a destroyed
// session.
class ClapSession::Answerer final : public RefCounted<Answerer, Steinberg::Linux::ITimerHandler> {
public:
    explicit Answerer(ClapSession& session) : session_(&session) {}
    void Detach() { session_ = nullptr; }
    void PLUGIN_API onTimer() override {
        if (session_) session_->Answer();
    }

private:
    ClapSession* session_;
};

// Members are filled in as each step succeeds. A failure returns null and destroys the partly
// built session, so the destructor has to cope with a missing instance or answerer.
std::unique_ptr<ClapSession> ClapSession::Create(const ClapModule& module, platform::EventLoop& loop, int slot,
                                                 const std::string& title, std::string& error) {
    std::unique_ptr<ClapSession> session(new ClapSession());
    session->loop_ = &loop;
    session->window_ = HostWindow::Open(slot, kCranzelEditorWidth, kCranzelEditorHeight, title, error);
    if (!session->window_) return nullptr;
    session->mainLoop_ = std::make_unique<EventLoopClapMain>(loop);
    const clap_plugin_descriptor_t* descriptor = module.FirstDescriptor();
    if (!descriptor) {
        error = module.Path().string() + " holds no plug-in";
        return nullptr;
    }
    ClapInstance::Options options;
    options.mainLoop = session->mainLoop_.get();
    // The callback keeps a plain pointer, so the window must outlive the instance.
    HostWindow* window = session->window_.get();
    options.onResize = [window](uint32_t width, uint32_t height) {
        window->Resize(static_cast<int>(width), static_cast<int>(height), true);
        return true;
    };
    session->instance_ = ClapInstance::Make(
        [&module, descriptor](const clap_host_t* host) {
            return module.Factory().create_plugin(&module.Factory(), host, descriptor->id);
        },
        options, error);
    if (!session->instance_) return nullptr;
    session->params_ = session->instance_->Parameters();
    // The || stops at the first refusal, so StartProcessing is not tried after a failed Activate.
    if (!session->instance_->Activate(kSampleRate, 1, kBlockFrames) || !session->instance_->StartProcessing()) {
        error = "the plug-in refused to start";
        return nullptr;
    }
    // The timer starts only once the instance is processing, because Answer uses instance_ without
    // a check.
    session->answerer_ = MakeHostObject<Answerer>(*session);
    loop.registerTimer(session->answerer_, kAnswerMs);
    session->window_->Resize(kCranzelEditorWidth, kCranzelEditorHeight, true);
    session->PrepareTone(loop);
    return session;
}

// The editor is closed while the instance still exists, and the timer is cut off before instance_
// goes, since a tick would use it. The instance is then released ahead of the window and main loop
// that its options point to.
ClapSession::~ClapSession() {
    EndTone();
    CloseEditor();
    if (answerer_) {
        answerer_->Detach();
        loop_->unregisterTimer(answerer_);
    }
    instance_.reset();
}

std::optional<ClapParamInfo> ClapSession::Info(uint32_t id) const {
    for (const ClapParamInfo& info : params_)
        if (info.id == id) return info;
    return std::nullopt;
}

// Every event that is not a gesture is taken as a value, and one whose id is not in params_ is
// dropped. In a range from -24 to 24 the value 12 is recorded as 36 / 48 = 0.75; an empty range
// gives 0. Clearing the list afterwards keeps an event from being recorded twice.
void ClapSession::Answer() {
    instance_->ServeRequests();
    for (const ClapOutEvent& event : instance_->OutEvents()) {
        if (event.type == CLAP_EVENT_PARAM_GESTURE_BEGIN) {
            events_.push_back({HandlerEvent::Kind::kBeginEdit, event.id, 0.0});
        } else if (event.type == CLAP_EVENT_PARAM_GESTURE_END) {
            events_.push_back({HandlerEvent::Kind::kEndEdit, event.id, 0.0});
        } else if (const auto info = Info(event.id)) {
            const double span = info->maxValue - info->minValue;
            events_.push_back(
                {HandlerEvent::Kind::kPerformEdit, event.id, span > 0.0 ? (event.value - info->minValue) / span : 0.0});
        }
    }
    instance_->ClearOutEvents();
}

bool ClapSession::OpenEditor(std::string& error) {
    if (editorOpen_) {
        error = "the editor is already open";
        return false;
    }
    if (window_->XWindow() == 0) {
        error = "the window is gone";
        return false;
    }
    const clap_plugin_gui_t* gui = instance_->Gui();
    const clap_plugin_t* plugin = instance_->Plugin();
    if (!gui || !gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false)) {
        error = "the plug-in has no editor for an X11 window";
        return false;
    }
    if (!gui->create(plugin, CLAP_WINDOW_API_X11, false)) {
        error = "the plug-in refused to create its editor";
        return false;
    }
    // Zero means that no factor was ever set, and the plug-in then keeps its own scale.
    if (contentScale_ > 0.0f) gui->set_scale(plugin, contentScale_);
    uint32_t width = 0, height = 0;
    if (gui->get_size(plugin, &width, &height) && width > 0 && height > 0)
        window_->Resize(static_cast<int>(width), static_cast<int>(height), !gui->can_resize(plugin));
    window_->Raise();
    clap_window_t parent{};
    parent.api = CLAP_WINDOW_API_X11;
    parent.x11 = window_->XWindow();
    if (!gui->set_parent(plugin, &parent)) {
        // editorOpen_ is still false here, so CloseEditor would do nothing; the editor created
        // above has to be destroyed on the spot.
        gui->destroy(plugin);
        error = "the plug-in refused the window";
        return false;
    }
    gui->show(plugin);
    editorOpen_ = true;
    return true;
}

// Does nothing when no editor is open, so the destructor can call it in any state.
void ClapSession::CloseEditor() {
    if (!editorOpen_) return;
    const clap_plugin_gui_t* gui = instance_->Gui();
    gui->hide(instance_->Plugin());
    gui->destroy(instance_->Plugin());
    editorOpen_ = false;
}

bool ClapSession::SetContentScale(float factor, std::string& error) {
    // Stored before anything can fail: with the editor closed, or after a refusal, the factor is
    // still used by the next OpenEditor.
    contentScale_ = factor;
    if (!editorOpen_) return true;
    if (!instance_->Gui()->set_scale(instance_->Plugin(), factor)) {
        error = "the plug-in refused the factor";
        return false;
    }
    return true;
}

bool ClapSession::SetParameter(uint32_t id, double normalized) {
    const auto info = Info(id);
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too.
    if (!info || !(normalized >= 0.0 && normalized <= 1.0)) return false;
    // A host's knob, as the plain value of its position, handed over in a flush.
    const ClapParamEvent event{id, 0, (info->maxValue - info->minValue) * normalized + info->minValue};
    // For a range from -24 to 24, a normalized 0.25 goes out as 48 * 0.25 - 24 = -12.
    instance_->Flush({&event, 1});
    Answer();
    return true;
}

// The inverse of the conversion in SetParameter. An unknown id, a missing value and an empty range
// all give 0.0, which a caller cannot tell from a parameter at its minimum.
double ClapSession::Parameter(uint32_t id) const {
    const auto info = Info(id);
    const auto value = instance_->Value(id);
    if (!info || !value) return 0.0;
    const double span = info->maxValue - info->minValue;
    return span > 0.0 ? (*value - info->minValue) / span : 0.0;
}

bool ClapSession::Process(int blocks) {
    for (int block = 0; block < blocks; ++block) {
        const std::array<float*, 2> channels = NextToneBlock();
        // The same buffers serve as input and output, so the plug-in processes in place. A failed
        // block returns at once, and events sent up to then wait for the next Answer.
        if (!instance_->ProcessStereo(channels.data(), channels.data(), kBlockFrames, {})) return false;
    }
    Answer();
    return true;
}

std::optional<std::string> ClapSession::HostSupport() const {
    return "timers " + std::to_string(instance_->TimersNow()) + " fds " + std::to_string(instance_->FdsNow());
}

}  // namespace cranzel::host
