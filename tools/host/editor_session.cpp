/*
 * Hosts one VST 3 instance together with its window, from creation to teardown. Create builds the
 * window, the host context, the running effect, the frame and the tone in that order, and the
 * destructor takes the live parts down before the members go. OpenEditor and CloseEditor may
 * alternate in between; view_ is set exactly while an editor is attached. The content scale is
 * kept apart from the view, so it carries over to editors opened later.
 */
#include "editor_session.h"

#include <array>
#include <cstdint>

#include "effect/cranzel_editor_size.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace cranzel::host {
namespace {

// The window starts at the editor's default size, the size the view reports first.
constexpr int kDefaultWidth = kCranzelEditorWidth;
constexpr int kDefaultHeight = kCranzelEditorHeight;

}  // namespace

std::unique_ptr<EditorSession> EditorSession::Create(const Vst3Module& module, platform::EventLoop& loop, int slot,
                                                     const std::string& title, std::string& error) {
    // Owned from the start: when a later step fails, returning null destroys the half-built
    // session, so the destructor has to cope with a missing instance_, view_ or tone.
    std::unique_ptr<EditorSession> session(new EditorSession());
    session->loop_ = &loop;
    session->window_ = HostWindow::Open(slot, kDefaultWidth, kDefaultHeight, title, error);
    if (!session->window_) return nullptr;
    session->application_ = MakeHostObject<HostApplication>("cranzel-host", &loop);
    session->instance_ = EffectInstance::Create(module, session->application_, error);
    if (!session->instance_) return nullptr;
    session->handler_ = MakeHostObject<ComponentHandler>();
    // Set before Start so that whatever the controller reports while starting is already recorded.
    session->instance_->Controller()->setComponentHandler(session->handler_);
    if (!session->instance_->Start(kSampleRate, kBlockFrames, Steinberg::Vst::kRealtime, error)) return nullptr;
    session->frame_ = MakeHostObject<HostFrame>(*session->window_, loop);
    session->window_->Resize(kDefaultWidth, kDefaultHeight, true);
    // Comes last because the tone's clock calls Process, which needs the started instance.
    session->PrepareTone(loop);
    return session;
}

EditorSession::~EditorSession() {
    // The clock goes first, since its callback reaches instance_ through Process. The view is then
    // removed while its controller still exists, and the controller lets go of the handler before
    // the instance is released.
    EndTone();
    CloseEditor();
    if (instance_) instance_->Controller()->setComponentHandler(nullptr);
    instance_.reset();
}

bool EditorSession::OpenEditor(std::string& error) {
    if (view_) {
        error = "the editor is already open";
        return false;
    }
    if (window_->XWindow() == 0) {
        error = "the window is gone";
        return false;
    }
    // createView hands over a reference; owned takes it without adding another, so each early
    // return below releases the view.
    Steinberg::IPtr<Steinberg::IPlugView> view = Steinberg::owned(instance_->Controller()->createView("editor"));
    if (!view) {
        error = instance_->ClassName() + " has no editor";
        return false;
    }
    if (view->isPlatformTypeSupported(Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue) {
        error = instance_->ClassName() + " has no editor for an X11 window";
        return false;
    }
    if (contentScale_ > 0.0f) {
        // As scaling hosts do: the factor first, so the size asked next is at that scale.
        Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view);
        if (scaling) scaling->setContentScaleFactor(contentScale_);
    }
    Steinberg::ViewRect size;
    // A failed or empty answer leaves the window at its present size. A view that cannot resize
    // gets a window of fixed size.
    if (view->getSize(&size) == Steinberg::kResultOk && size.getWidth() > 0 && size.getHeight() > 0)
        window_->Resize(size.getWidth(), size.getHeight(), view->canResize() != Steinberg::kResultTrue);
    // The frame comes before attached, so the view can already ask it for a resize or the run loop
    // while attaching. A refusal takes it back.
    view->setFrame(frame_);
    window_->Raise();
    // The window ID travels as the pointer's value; it is not the address of a variable.
    const auto parent = reinterpret_cast<void*>(static_cast<uintptr_t>(window_->XWindow()));
    if (view->attached(parent, Steinberg::kPlatformTypeX11EmbedWindowID) != Steinberg::kResultTrue) {
        view->setFrame(nullptr);
        error = instance_->ClassName() + " refused the window";
        return false;
    }
    // Stored only after a successful attach, so CloseEditor calls removed only on a view that was
    // attached.
    view_ = view;
    return true;
}

void EditorSession::CloseEditor() {
    if (!view_) return;
    view_->removed();
    view_->setFrame(nullptr);
    view_ = nullptr;
}

bool EditorSession::SetContentScale(float factor, std::string& error) {
    // Kept even when the open view refuses it or cannot scale; the next OpenEditor offers it
    // again.
    contentScale_ = factor;
    if (!view_) return true;
    Steinberg::FUnknownPtr<Steinberg::IPlugViewContentScaleSupport> scaling(view_);
    if (!scaling) {
        error = instance_->ClassName() + " does not scale its editor";
        return false;
    }
    if (scaling->setContentScaleFactor(factor) != Steinberg::kResultOk) {
        error = instance_->ClassName() + " refused the factor";
        return false;
    }
    return true;
}

bool EditorSession::SetParameter(uint32_t id, double normalized) {
    return instance_->Controller()->setParamNormalized(id, normalized) == Steinberg::kResultOk;
}

double EditorSession::Parameter(uint32_t id) const { return instance_->Controller()->getParamNormalized(id); }

bool EditorSession::Process(int blocks) {
    for (int block = 0; block < blocks; ++block) {
        const std::array<float*, 2> channels = NextToneBlock();
        // The same buffers serve as input and output. The first block that fails ends the run; the
        // blocks before it stay processed.
        if (!instance_->Process(channels, channels, kBlockFrames, nullptr)) return false;
    }
    return true;
}

}  // namespace cranzel::host
