#pragma once
// IPlugVST3ControllerBase: the edit-controller side of the VST 3 binding.
//
// What the host sees of the parameters and how it talks to them:
//   1. initialize: units (root, one per parameter group, the MIDI-controller units)
//      and parameters (bypass, the plug-in's parameters by index, the MIDI
//      controllers) are created in that order.                             [ui]
//   2. setParamNormalized: the host sets a value; the plug-in parameter and the
//      editor follow.                                                      [ui]
//   3. The host reports the track the plug-in sits on (setChannelContextInfos);
//      the plug-in reads it through the Track accessors when it wants to.  [ui]
//
// The parameter container and the units belong to the SDK side of the object; the
// calls that need them receive them. No operation here is virtual.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/api_base.h"
#include "framework/binding_core.h"
#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/vsteditcontroller.h"
#include "vst3/vst3_parameter.h"

namespace cranzel {

class IPlugVST3ControllerBase {
public:
    IPlugVST3ControllerBase() = default;
    IPlugVST3ControllerBase(const IPlugVST3ControllerBase&) = delete;
    IPlugVST3ControllerBase& operator=(const IPlugVST3ControllerBase&) = delete;

    // [ui] The channel context the host reported last (empty or 0 until then).
    const std::string& ChannelName() const noexcept { return channelName_; }
    const std::string& ChannelNamespace() const noexcept { return channelNamespace_; }
    int32_t ChannelNamespaceOrder() const noexcept { return channelNamespaceOrder_; }
    int32_t ChannelIndex() const noexcept { return channelIndex_; }
    uint32_t ChannelColor() const noexcept { return channelColor_; }  // ARGB as the host gives it

    // [ui] The parameter groups met at initialize, in order; a group's unit ID is its
    // 1-based position here.
    const std::vector<std::string>& ParamGroups() const noexcept { return paramGroups_; }

protected:
    // [ui, initialize] Creates the units and parameters. Throws std::bad_alloc when
    // memory runs out.
    void InitializeController(IPlugAPIBase& plug, int effectKind, bool acceptsMidi,
                              Steinberg::Vst::EditControllerEx1& controller,
                              Steinberg::Vst::ParameterContainer& parameters);
    // [ui, terminate] The parameters are gone with the container's contents.
    void TerminateController() noexcept;

    // [ui] IEditController::setParamNormalized: a plug-in parameter and the editor
    // follow through the binding core.
    static Steinberg::tresult SetParamNormalized(BindingCore& binding, Steinberg::Vst::ParameterContainer& parameters,
                                                 Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value);
    // [ui] IMidiMapping::getMidiControllerAssignment.
    static Steinberg::tresult GetMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                          Steinberg::Vst::CtrlNumber controller,
                                                          Steinberg::Vst::ParamID& id) noexcept;
    // [ui] IUnitInfo::getProgramName: the preset names, for the preset list only.
    static Steinberg::tresult GetProgramName(const IPluginBase& plug, Steinberg::Vst::ProgramListID listId,
                                             Steinberg::int32 index, Steinberg::Vst::String128 name) noexcept;
    // [ui] ChannelContext::IInfoListener::setChannelContextInfos.
    Steinberg::tresult SetChannelContextInfos(Steinberg::Vst::IAttributeList* list);

    // [ui] The bypass parameter object, null for instruments and before initialize.
    Steinberg::Vst::Parameter* BypassParameter() const noexcept { return bypassParameter_; }

private:
    Steinberg::Vst::UnitID UnitForGroup(const char* group, Steinberg::Vst::EditControllerEx1& controller);

    Steinberg::Vst::Parameter* bypassParameter_ = nullptr;  // owned by the parameter container
    std::vector<std::string> paramGroups_;
    std::string channelName_;
    std::string channelNamespace_;
    int32_t channelNamespaceOrder_ = 0;
    int32_t channelIndex_ = 0;
    uint32_t channelColor_ = 0;
};

}  // namespace cranzel
