#pragma once
// TestEffect: a small single component for the tests. Its initialize builds a main
// stereo input, a mono side-chain input, a stereo output, one event input, a unit and
// a parameter, so every list that terminate must empty has something in it.

#include <atomic>

#include "pluginterfaces/vst/vstspeaker.h"
#include "vst3/single_component_effect.h"

namespace cranzel::test {

class TestEffect : public SingleComponentEffect {
public:
    TestEffect() { Live().fetch_add(1); }
    ~TestEffect() override { Live().fetch_sub(1); }

    // [any thread] Objects of this class alive in this binary.
    static int LiveInstances() { return Live().load(); }

    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override {
        const Steinberg::tresult result = SingleComponentEffect::initialize(context);
        if (result != Steinberg::kResultOk) return result;
        ++buildCount;
        namespace Vst = Steinberg::Vst;
        addAudioInput(u"Stereo In", Vst::SpeakerArr::kStereo);
        addAudioInput(u"Side Chain", Vst::SpeakerArr::kMono, Vst::kAux, 0);
        addAudioOutput(u"Stereo Out", Vst::SpeakerArr::kStereo);
        addEventInput(u"Events In", 1);
        addUnit(new Vst::Unit(u"Group", 1, Vst::kRootUnitId));
        parameters.addParameter(u"Gain", nullptr, 0, 0.5, Vst::ParameterInfo::kCanAutomate, 7);
        return Steinberg::kResultOk;
    }

    bool IsBusActive(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir, Steinberg::int32 index) {
        return getBusList(type, dir)->at(static_cast<std::size_t>(index))->isActive();
    }
    // A list that breaks its own kind, for the paths that must notice it.
    void PutEventBusIntoAudioOutputs() {
        audioOutputs.push_back(Steinberg::owned(new Steinberg::Vst::EventBus(u"Odd", Steinberg::Vst::kMain, 0, 1)));
    }
    const Steinberg::Vst::ProcessSetup& StoredSetup() const { return processSetup; }
    Steinberg::IPtr<Steinberg::FUnknown> HostContext() const { return getHostContext(); }

    int buildCount = 0;
    int processorStateCalls = 0;
    int controllerStateCalls = 0;

protected:
    Steinberg::tresult getProcessorState(Steinberg::IBStream*) override { return CountCall(processorStateCalls); }
    Steinberg::tresult setProcessorState(Steinberg::IBStream*) override { return CountCall(processorStateCalls); }
    Steinberg::tresult getControllerState(Steinberg::IBStream*) override { return CountCall(controllerStateCalls); }
    Steinberg::tresult setControllerState(Steinberg::IBStream*) override { return CountCall(controllerStateCalls); }

private:
    static Steinberg::tresult CountCall(int& calls) {
        ++calls;
        return Steinberg::kResultOk;
    }
    static std::atomic<int>& Live() {
        static std::atomic<int> count{0};
        return count;
    }
};

}  // namespace cranzel::test
