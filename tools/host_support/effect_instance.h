#pragma once
// EffectInstance: one audio effect from a loaded module, driven as a host drives it:
// create the component from the factory, initialize it with the host context, find
// its edit controller (the same object for a single component, else the class it
// names), set up one main input and one main output bus, then process 32-bit
// blocks with parameter changes.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

#include "ref_counted.h"
#include "vst3_module.h"

namespace cranzel::host {

struct ParameterDescription {
    Steinberg::Vst::ParamID id = 0;
    std::string title;
    std::string units;
    Steinberg::int32 stepCount = 0;
    Steinberg::int32 flags = 0;
    double defaultNormalized = 0.0;
};

class EffectInstance {
public:
    // [ui] The first class of category "Audio Module Class" in the module's factory;
    // null with a one-line reason in `error` on failure.
    static std::unique_ptr<EffectInstance> Create(const Vst3Module& module, Steinberg::FUnknown* hostContext,
                                                  std::string& error);
    ~EffectInstance();
    EffectInstance(const EffectInstance&) = delete;
    EffectInstance& operator=(const EffectInstance&) = delete;

    const std::string& ClassName() const noexcept { return className_; }
    Steinberg::Vst::IComponent* Component() const noexcept { return component_.get(); }
    Steinberg::Vst::IAudioProcessor* Processor() const noexcept { return processor_.get(); }
    Steinberg::Vst::IEditController* Controller() const noexcept { return controller_.get(); }

    // [ui] The controller's parameters in its order.
    std::vector<ParameterDescription> Parameters() const;
    std::optional<ParameterDescription> FindParameter(const std::string& title) const;  // case-insensitive
    std::string DisplayText(Steinberg::Vst::ParamID id, double normalized) const;
    double ToPlain(Steinberg::Vst::ParamID id, double normalized) const;
    double ToNormalized(Steinberg::Vst::ParamID id, double plain) const;

    // [ui] Stereo in, stereo out, 32-bit samples; activates and starts processing.
    bool Start(double sampleRate, int maxBlockSize, Steinberg::int32 processMode, std::string& error);
    // [audio] One block of 32-bit audio with a playing transport; `changes` may be null.
    bool Process(std::span<float* const> inputs, std::span<float* const> outputs, int frames,
                 Steinberg::Vst::IParameterChanges* changes);
    // [ui] Stops processing and deactivates; also done by the destructor.
    void Stop();

private:
    EffectInstance() = default;

    std::string className_;
    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    bool separateController_ = false;
    Steinberg::int32 processMode_ = Steinberg::Vst::kRealtime;
    Steinberg::Vst::ProcessContext context_{};  // transport: playing from 0 at 120 BPM
    bool active_ = false;
    bool processing_ = false;
};

}  // namespace cranzel::host
