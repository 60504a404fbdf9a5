#pragma once
// Cranzel: the plug-in class, one object per instance. It declares the plug-in to the
// framework with its configuration record, initialises its five parameters, owns the
// signal-processing state and makes the default preset; the audio block and the
// reset go to the block processing. Everything else is the framework's.

#include <array>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "vst3/plug_vst3.h"

namespace cranzel {

class Cranzel : public IPlugVST3 {
public:
    // [ui, under the factory's create-instance lock] Configuration, parameters, idle
    // timer and the "Default" preset.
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

    // [audio thread, or while it is not running] The signal-processing state.
    const CranzelDsp& Dsp() const noexcept { return dsp_; }

private:
    CranzelDsp dsp_;
    std::array<const IParam*, kNumParams> blockParams_{};
};

}  // namespace cranzel
