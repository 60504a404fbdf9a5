/*
 * Connects the framework's virtual calls to the effect: blocks and resets go to dsp_, editor
 * events to helper functions. Construction initialises the parameters first, then collects their
 * addresses in blockParams_, which every block reads.
 */
#include "effect/cranzel.h"

#include <exception>

#include "editor/editor_bootstrap.h"
#include "effect/cranzel_editor.h"
#include "effect/scope_feed.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "vst3/entry/create_instance.h"

namespace cranzel {

Cranzel::Cranzel() : IPlugVST3(MakeCranzelConfig()) {
    StartIdleTimer();
    InitCranzelParams([this](int index) { return GetParam(index); });
    blockParams_ = CollectBlockParams([this](int index) { return GetParam(index); });
    SetEditorStartupCallback([this] { RunEditorStartup(*this); });
    // Comes after InitCranzelParams, so the preset is captured from initialised parameters.
    CaptureDefaultPreset();
}

Cranzel::~Cranzel() { StopIdleTimer(); }

void Cranzel::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    dsp_.RenderBlock(inputs, outputs, nFrames, blockParams_, *this);
}

void Cranzel::ResetDsp() { dsp_.ResetDsp(*this); }

// Replaces the web view delegate's handler, which would post the space bar to the host's window
// and report it handled.
bool Cranzel::HandleEditorKeyDown(const KeyPress&) { return false; }

bool Cranzel::HandleEditorKeyUp(const KeyPress&) { return false; }

bool Cranzel::HandleEditorMessage(int msgTag, int, int, const void*) { return AnswerScopeRequest(*this, dsp_, msgTag); }

bool Cranzel::AllowDownloadOfType(const std::string& mimeType) { return CranzelAllowsDownloadOfType(mimeType); }

void Cranzel::ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) { localPath = proposedPath; }

void Cranzel::OnDownloadFinished(const std::string& path) { SendCranzelDownloadResult(*this, &path); }

// A null path tells the page helper that the download failed; success passes the path's address.
void Cranzel::OnDownloadFailed(const std::string&) { SendCranzelDownloadResult(*this, nullptr); }

Steinberg::FUnknown* CreateCranzelInstance(void*) {
    try {
        // The new object's one reference goes to the caller.
        return static_cast<Steinberg::Vst::IAudioProcessor*>(new Cranzel());
    } catch (const std::exception&) {
        // Running out of memory, or another standard exception from the constructor, reaches the
        // caller as null instead of an exception.
        return nullptr;
    }
}

}  // namespace cranzel
