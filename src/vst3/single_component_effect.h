#pragma once
// SingleComponentEffect: one object that is both the VST 3 audio component
// (IComponent, IAudioProcessor, IProcessContextRequirements) and its edit controller
// (IEditController, IEditController2, IUnitInfo, through the SDK's EditControllerEx1).
//
// What a host does with it:
//   1. createInstance hands out one of its interfaces; every other interface it asks
//      for through queryInterface is the same object with the same reference count.
//   2. initialize arrives through IComponent, and often again through IEditController
//      (or IPluginBase): all doors reach one implementation, and the second call finds
//      the host context stored and answers kResultFalse.
//   3. The host reads the buses a derived class added in initialize, activates some,
//      sets up processing and streams blocks through process.
//   4. terminate removes the buses, parameters and units and drops the host context;
//      a later initialize builds them again.
//
// IComponent and IEditController both declare getState and setState with the same
// signature, yet a single component answers the two differently (the component state
// usually carries everything; the controller side has nothing of its own). The two
// pairs therefore lead to hooks of their own: getProcessorState / setProcessorState
// for IComponent, getControllerState / setControllerState for IEditController.
//
// Everything here runs on the host's UI thread except process, which runs on its
// audio thread; the host never calls the setup calls while processing is on.

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/vst/vstbus.h"
#include "public.sdk/source/vst/vsteditcontroller.h"

namespace cranzel {

namespace detail {

// IEditController's state calls under names of their own.
class ControllerStateDoor : public Steinberg::Vst::EditControllerEx1 {
public:
    // [ui] IEditController::getState / setState.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final { return getControllerState(state); }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final { return setControllerState(state); }

protected:
    // [ui] The controller's own state. Default: kNotImplemented, nothing read or written.
    virtual Steinberg::tresult getControllerState(Steinberg::IBStream* state);
    virtual Steinberg::tresult setControllerState(Steinberg::IBStream* state);
};

// IComponent's state calls under names of their own.
class ProcessorStateDoor : public Steinberg::Vst::IComponent {
public:
    // [ui] IComponent::getState / setState.
    Steinberg::tresult PLUGIN_API getState(Steinberg::IBStream* state) final { return getProcessorState(state); }
    Steinberg::tresult PLUGIN_API setState(Steinberg::IBStream* state) final { return setProcessorState(state); }

protected:
    // [ui] The component state a host stores in its projects. Default: kNotImplemented.
    virtual Steinberg::tresult getProcessorState(Steinberg::IBStream* state);
    virtual Steinberg::tresult setProcessorState(Steinberg::IBStream* state);
};

}  // namespace detail

class SingleComponentEffect : public detail::ControllerStateDoor,
                              public detail::ProcessorStateDoor,
                              public Steinberg::Vst::IAudioProcessor,
                              public Steinberg::Vst::IProcessContextRequirements {
public:
    // [ui] Starts with one reference, owned by the creator; no buses until initialize.
    SingleComponentEffect();
    ~SingleComponentEffect() override;

    // [ui] IPluginBase::initialize, reached through IComponent, IEditController and
    // IPluginBase alike. Stores the host context (with a reference); kResultFalse when
    // one is already stored. Derived classes call this first and build their buses,
    // parameters and units only after kResultOk.
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // [ui] Removes all buses, parameters, units and program lists, releases the
    // component handler and drops the host context.
    Steinberg::tresult PLUGIN_API terminate() override;

    // IComponent
    // [ui] There is no separate controller class: kNotImplemented.
    Steinberg::tresult PLUGIN_API getControllerClassId(Steinberg::TUID classId) override;
    // [ui] kNotImplemented.
    Steinberg::tresult PLUGIN_API setIoMode(Steinberg::Vst::IoMode mode) override;
    // [ui] The number of buses of this kind; 0 for an unknown media type or direction.
    Steinberg::int32 PLUGIN_API getBusCount(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir) override;
    // [ui] kInvalidArgument for an unknown media type or direction or a bad index.
    Steinberg::tresult PLUGIN_API getBusInfo(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                             Steinberg::int32 index, Steinberg::Vst::BusInfo& bus) override;
    // [ui] kNotImplemented.
    Steinberg::tresult PLUGIN_API getRoutingInfo(Steinberg::Vst::RoutingInfo& inInfo,
                                                 Steinberg::Vst::RoutingInfo& outInfo) override;
    // [ui] Sets the bus's active flag; kInvalidArgument as for getBusInfo.
    Steinberg::tresult PLUGIN_API activateBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                              Steinberg::int32 index, Steinberg::TBool state) override;
    // [ui] kResultOk.
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // IAudioProcessor
    // [ui] Accepts exactly the arrangements the audio buses already have (kResultTrue);
    // anything else is kResultFalse and changes nothing.
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    // [ui] The audio bus's arrangement; kInvalidArgument for a bad index or direction,
    // kResultFalse when the bus is not an audio bus.
    Steinberg::tresult PLUGIN_API getBusArrangement(Steinberg::Vst::BusDirection dir, Steinberg::int32 index,
                                                    Steinberg::Vst::SpeakerArrangement& arrangement) override;
    // [ui] kResultTrue for 32 and 64 bit samples, kResultFalse otherwise.
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    // [ui] 0.
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    // [ui] Stores the setup; kResultFalse (nothing stored) for a sample size that
    // canProcessSampleSize refuses.
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    // [ui] kResultOk.
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // [audio] Derived classes process here. Default: kNotImplemented, buffers untouched.
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    // [ui] kNoTail.
    Steinberg::uint32 PLUGIN_API getTailSamples() override;

    // IProcessContextRequirements
    // [ui] 0: no process-context field is requested.
    Steinberg::uint32 PLUGIN_API getProcessContextRequirements() override;

    // [any thread] FUnknown. Answers IComponent, IAudioProcessor,
    // IProcessContextRequirements and IUnitInfo, then whatever EditControllerEx1
    // answers (IEditController, IEditController2, IConnectionPoint, IPluginBase,
    // IDependent, FUnknown). A derived class that answers more, or refuses one of
    // these, overrides queryInterface and ends with this one.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    // [any thread] One count for the whole object, FObject's, changed atomically: hosts
    // may release the component and the controller interface on different threads.
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    OBJ_METHODS(SingleComponentEffect, Steinberg::Vst::EditControllerEx1)

protected:
    // [ui, in initialize] Bus building. Buses start inactive, as VST 3 requires; the
    // flags say which ones the host should activate by default. The returned bus
    // belongs to its list; null only when it could not be stored.
    Steinberg::Vst::AudioBus* addAudioInput(const Steinberg::Vst::TChar* name,
                                            Steinberg::Vst::SpeakerArrangement arrangement,
                                            Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::AudioBus* addAudioOutput(const Steinberg::Vst::TChar* name,
                                             Steinberg::Vst::SpeakerArrangement arrangement,
                                             Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                             Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::EventBus* addEventInput(const Steinberg::Vst::TChar* name, Steinberg::int32 channels = 16,
                                            Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                            Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    Steinberg::Vst::EventBus* addEventOutput(const Steinberg::Vst::TChar* name, Steinberg::int32 channels = 16,
                                             Steinberg::Vst::BusType busType = Steinberg::Vst::kMain,
                                             Steinberg::int32 flags = Steinberg::Vst::BusInfo::kDefaultActive);
    // [ui] Empty the lists; the host must be told (restartComponent) when it has seen them.
    Steinberg::tresult removeAudioBusses();
    Steinberg::tresult removeEventBusses();
    Steinberg::tresult removeAllBusses();

    // [any thread] The list for a media type and direction; null when either is unknown.
    Steinberg::Vst::BusList* getBusList(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir);
    // [any thread] One bus; null for an unknown media type or direction or a bad index.
    Steinberg::Vst::Bus* getBus(Steinberg::Vst::MediaType type, Steinberg::Vst::BusDirection dir,
                                Steinberg::int32 index);
    // [any thread] One audio bus; null for a bad direction or index.
    Steinberg::Vst::AudioBus* getAudioBus(Steinberg::Vst::BusDirection dir, Steinberg::int32 index);

    Steinberg::Vst::BusList audioInputs;
    Steinberg::Vst::BusList audioOutputs;
    Steinberg::Vst::BusList eventInputs;
    Steinberg::Vst::BusList eventOutputs;

    // The last setup accepted by setupProcessing; until then real-time, 32 bit,
    // 1024 samples per block at 44100 Hz.
    Steinberg::Vst::ProcessSetup processSetup;
};

}  // namespace cranzel
