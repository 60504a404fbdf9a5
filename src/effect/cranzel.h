#pragma once
// Cranzel: the plug-in class, one object per instance. It declares the plug-in to the
// framework with its configuration record, initialises its five parameters, owns the
// signal-processing state and makes the default preset; the audio block and the
// reset go to the block processing, the scope request to the scope feed and the
// download hooks to effect/cranzel_editor.h, which the LV2 class shares. Everything
// else is the framework's.

#include <string>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "vst3/plug_vst3.h"

namespace cranzel {

class Cranzel : public IPlugVST3 {
public:
    // [ui, under the factory's create-instance lock] Configuration, parameters, idle
    // timer, the editor's startup step and the "Default" preset.
    Cranzel();
    // [ui] Stops the idle timer before anything else goes.
    ~Cranzel() override;

    // [audio] The effect's block.
    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override;
    // [set-up thread, not while processing] Voice and volume smoother for the current sample rate.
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

    // [audio thread, or while it is not running] The signal-processing state.
    const CranzelDsp& Dsp() const noexcept { return dsp_; }

private:
    CranzelDsp dsp_;
    BlockParamRefs blockParams_{};
};

}  // namespace cranzel
