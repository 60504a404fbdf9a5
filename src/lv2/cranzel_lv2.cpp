/*
 * Joins the LV2 binding to the shared effect code: the constructor fills the parameters and
 * gathers the references that each audio block hands to dsp_, while editor messages and download
 * results go to shared helpers.
 */
#include "lv2/cranzel_lv2.h"

#include "editor/editor_bootstrap.h"
#include "effect/cranzel_editor.h"
#include "effect/scope_feed.h"

namespace cranzel {

CranzelLv2::CranzelLv2() : IPlugLV2(MakeCranzelConfig()) {
    StartIdleTimer();
    InitCranzelParams([this](int index) { return GetParam(index); });
    // Must follow InitCranzelParams, which sets up the parameters looked up here; RenderBlock then
    // passes the result on without any lookup by index.
    blockParams_ = CollectBlockParams([this](int index) { return GetParam(index); });
    SetEditorStartupCallback([this] { RunEditorStartup(*this); });
    CaptureDefaultPreset();
}

// This body runs before dsp_ and blockParams_ are destroyed, so the timer stops while both still
// exist.
CranzelLv2::~CranzelLv2() { StopIdleTimer(); }

void CranzelLv2::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    dsp_.RenderBlock(inputs, outputs, nFrames, blockParams_, *this);
}

void CranzelLv2::ResetDsp() { dsp_.ResetDsp(*this); }

bool CranzelLv2::HandleEditorKeyDown(const KeyPress&) { return false; }

bool CranzelLv2::HandleEditorKeyUp(const KeyPress&) { return false; }

bool CranzelLv2::HandleEditorMessage(int msgTag, int, int, const void*) {
    return AnswerScopeRequest(*this, dsp_, msgTag);
}

bool CranzelLv2::AllowDownloadOfType(const std::string& mimeType) { return CranzelAllowsDownloadOfType(mimeType); }

void CranzelLv2::ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) {
    localPath = proposedPath;
}

void CranzelLv2::OnDownloadFinished(const std::string& path) { SendCranzelDownloadResult(*this, &path); }

// A null path stands for failure; the failed path itself is dropped.
void CranzelLv2::OnDownloadFailed(const std::string&) { SendCranzelDownloadResult(*this, nullptr); }

}  // namespace cranzel
