#include "effect/cranzel.h"

#include <exception>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "vst3/entry/create_instance.h"

namespace cranzel {

Cranzel::Cranzel() : IPlugVST3(MakeCranzelConfig()) {
    StartIdleTimer();
    InitCranzelParams([this](int index) { return GetParam(index); });
    blockParams_ = CollectBlockParams([this](int index) { return GetParam(index); });
    InstallEditorStartup();
    CaptureDefaultPreset();
}

Cranzel::~Cranzel() { StopIdleTimer(); }

void Cranzel::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    dsp_.RenderBlock(inputs, outputs, nFrames, blockParams_, *this);
}

void Cranzel::ResetDsp() { dsp_.ResetDsp(*this); }

bool Cranzel::HandleEditorKeyDown(const KeyPress&) { return false; }

bool Cranzel::HandleEditorKeyUp(const KeyPress&) { return false; }

Steinberg::FUnknown* CreateCranzelInstance(void*) {
    try {
        // The new object's one reference goes to the caller.
        return static_cast<Steinberg::Vst::IAudioProcessor*>(new Cranzel());
    } catch (const std::exception&) {
        return nullptr;
    }
}

}  // namespace cranzel
