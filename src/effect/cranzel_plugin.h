#pragma once
// CranzelPlugin<Binding>: the plug-in class, one object per instance, written once
// for every format. It declares the plug-in to the framework with its configuration
// record, initialises its five parameters, owns the signal-processing state and makes
// the default preset; the audio block and the reset go to the block processing, the
// scope request to the scope feed and the download hooks to effect/cranzel_editor.h.
// Everything else is the framework's and the binding's.
//
// `Binding` is a format binding class: the framework's API base and processor core
// under that format's host interfaces, constructed from a PluginConfig. The formats
// name their forms: Cranzel on VST 3 (vst3/vst3_cranzel.h), CranzelLv2 on LV2
// (lv2/lv2_cranzel.h). No format's headers are included here.

#include <string>

#include "editor/editor_bootstrap.h"
#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "effect/cranzel_editor.h"
#include "effect/scope_feed.h"
#include "framework/editor_delegate.h"

namespace cranzel {

template <class Binding>
class CranzelPlugin : public Binding {
public:
    // [construction, one instance at a time] Configuration, parameters, idle timer,
    // the editor's startup step and the "Default" preset, in that order.
    CranzelPlugin();
    // [ui] Stops the idle timer before anything else goes.
    ~CranzelPlugin() override;

    // [audio] The effect's block.
    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override;
    // [set-up, not while processing] Voice and volume smoother for the current sample rate.
    void ResetDsp() override;
    // [ui] Keys are the host's: none is handled here, in either direction.
    bool HandleEditorKeyDown(const KeyPress& key) override;
    bool HandleEditorKeyUp(const KeyPress& key) override;
    // [ui] The page's scope request (effect/scope_feed.h); other messages are not ours.
    bool HandleEditorMessage(int msgTag, int ctrlTag, int dataSize, const void* data) override;
    // [ui] Downloads the page starts, saved where the browser proposes; which types and
    // what the page learns: effect/cranzel_editor.h.
    bool AllowDownloadOfType(const std::string& mimeType) override;
    void ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) override;
    void OnDownloadFinished(const std::string& path) override;
    void OnDownloadFailed(const std::string& path) override;

    // [audio, or while no block runs] The signal-processing state.
    const CranzelDsp& Dsp() const noexcept { return dsp_; }

private:
    CranzelDsp dsp_;
    BlockParamRefs blockParams_{};
};

template <class Binding>
CranzelPlugin<Binding>::CranzelPlugin() : Binding(MakeCranzelConfig()) {
    this->StartIdleTimer();
    InitCranzelParams([this](int index) { return this->GetParam(index); });
    blockParams_ = CollectBlockParams([this](int index) { return this->GetParam(index); });
    this->SetEditorStartupCallback([this] { RunEditorStartup(*this); });
    this->CaptureDefaultPreset();
}

template <class Binding>
CranzelPlugin<Binding>::~CranzelPlugin() {
    this->StopIdleTimer();
}

template <class Binding>
void CranzelPlugin<Binding>::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    dsp_.RenderBlock(inputs, outputs, nFrames, blockParams_, *this);
}

template <class Binding>
void CranzelPlugin<Binding>::ResetDsp() {
    dsp_.ResetDsp(*this);
}

template <class Binding>
bool CranzelPlugin<Binding>::HandleEditorKeyDown(const KeyPress&) {
    return false;
}

template <class Binding>
bool CranzelPlugin<Binding>::HandleEditorKeyUp(const KeyPress&) {
    return false;
}

template <class Binding>
bool CranzelPlugin<Binding>::HandleEditorMessage(int msgTag, int, int, const void*) {
    return AnswerScopeRequest(*this, dsp_, msgTag);
}

template <class Binding>
bool CranzelPlugin<Binding>::AllowDownloadOfType(const std::string& mimeType) {
    return CranzelAllowsDownloadOfType(mimeType);
}

template <class Binding>
void CranzelPlugin<Binding>::ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) {
    localPath = proposedPath;
}

template <class Binding>
void CranzelPlugin<Binding>::OnDownloadFinished(const std::string& path) {
    SendCranzelDownloadResult(*this, &path);
}

template <class Binding>
void CranzelPlugin<Binding>::OnDownloadFailed(const std::string&) {
    SendCranzelDownloadResult(*this, nullptr);
}

}  // namespace cranzel
