#pragma once
// PluginInstance: one effect made by the bundle's factory, held as a host holds it.
//
// Created as IComponent (what hosts ask the factory for), initialized with the host
// context, asked for its other interfaces, which a single component answers from the
// same object, and its default-active buses activated. The destructor stops
// processing and deactivates when the test left it running, then terminates: the
// order a host keeps.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace cranzel::test {

class PluginInstance {
public:
    // [ui] Null (and a reason in `error`) when creation or initialize fails.
    static std::unique_ptr<PluginInstance> Create(Steinberg::IPluginFactory& factory, Steinberg::FUnknown* context,
                                                  std::string& error);
    ~PluginInstance();
    PluginInstance(const PluginInstance&) = delete;
    PluginInstance& operator=(const PluginInstance&) = delete;

    Steinberg::Vst::IComponent& Component() const { return *component_; }
    Steinberg::Vst::IAudioProcessor& Processor() const { return *processor_; }
    Steinberg::Vst::IEditController& Controller() const { return *controller_; }
    Steinberg::Vst::IUnitInfo& Units() const { return *units_; }

    // [ui] setupProcessing, setActive(true), setProcessing(true), as a host starts audio.
    ::testing::AssertionResult Start(double sampleRate, Steinberg::int32 maxBlockSize,
                                     Steinberg::int32 symbolicSampleSize,
                                     Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    // [ui] setProcessing(false), setActive(false).
    void Stop();

    // [audio] One 32-bit block of silence, stereo in and out, carrying these parameter
    // changes (each one point at offset 0). Needs a 32-bit setup (or none at all).
    Steinberg::tresult ProcessChanges(std::initializer_list<std::pair<Steinberg::Vst::ParamID, double>> changes,
                                      int frames = 32);

    // [ui] IComponent::getState into a fresh memory stream; empty on failure.
    std::vector<uint8_t> State() const;
    // [ui] The plain values the state chunk holds, in parameter order (five doubles).
    std::vector<double> StoredValues() const;

private:
    PluginInstance() = default;

    Steinberg::IPtr<Steinberg::Vst::IComponent> component_;
    Steinberg::IPtr<Steinberg::Vst::IAudioProcessor> processor_;
    Steinberg::IPtr<Steinberg::Vst::IEditController> controller_;
    Steinberg::IPtr<Steinberg::Vst::IUnitInfo> units_;
    bool active_ = false;
    bool processing_ = false;
};

}  // namespace cranzel::test
