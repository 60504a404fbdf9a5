#pragma once
// CranzelLv2: the Cranzel plug-in on the LV2 binding, one object per instance. The
// same configuration record, parameter table, block processing, scope feed and
// download answers (effect/cranzel_editor.h) as the VST 3 plug-in class, over
// IPlugLV2 instead of IPlugVST3; nothing of the effect is written twice, only the
// forwarding.

#include <string>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "lv2/plug_lv2.h"

namespace cranzel {

class CranzelLv2 : public IPlugLV2 {
public:
    // [instantiation] Configuration, parameters, idle timer, the editor's startup step
    // and the "Default" preset, in the order the VST 3 plug-in class takes them.
    CranzelLv2();
    // [instantiation] Stops the idle timer before anything else goes.
    ~CranzelLv2() override;

    // [audio] The effect's block.
    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override;
    // [instantiation, not while running] Voice and volume smoother for the current sample rate.
    void ResetDsp() override;
    // [ui] Keys are the host's: none is handled here, in either direction.
    bool HandleEditorKeyDown(const KeyPress& key) override;
    bool HandleEditorKeyUp(const KeyPress& key) override;
    // [ui] The page's scope request; other messages are not ours.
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
