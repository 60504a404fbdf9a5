#pragma once
// IPlugVST3: the VST 3 binding of the framework. One object is the whole plug-in to
// the host: audio component and processor (the processor base), edit controller with
// units, MIDI mapping and channel context (the controller base), over the SDK's
// single component, and underneath the format-neutral plug-in (the API base).
//
// What a host does with it:
//   1. initialize, through IComponent, IEditController or IPluginBase: the first
//      call builds buses, units and parameters and identifies the host; any later
//      one answers kResultFalse.                                              [ui]
//   2. setBusArrangements, activateBus, setupProcessing, setActive, setProcessing. [ui]
//   3. process, block after block.                                         [audio]
//   4. getState / setState (IComponent): the parameter chunk and the bypass flag;
//      the controller's own state calls carry nothing.                        [ui]
//   5. The editor turns controls: beginEdit / performEdit / endEdit to the host. [ui]
//
// Steinberg::IPluginBase (the SDK's interface) and cranzel::IPluginBase (the
// framework's plug-in base) are both bases of this class; every use is qualified.

#include "framework/binding_editor_slots.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "vst3/controller_base.h"
#include "vst3/processor_base.h"
#include "vst3/single_component_effect.h"

namespace cranzel {

class IPlugVST3 : public BindingEditorSlots,
                  public IPlugVST3ProcessorBase,
                  public IPlugVST3ControllerBase,
                  public SingleComponentEffect,
                  public Steinberg::Vst::IMidiMapping,
                  public Steinberg::Vst::ChannelContext::IInfoListener {
public:
    // [ui, construction] The framework bases and the processor base from the configuration.
    explicit IPlugVST3(const PluginConfig& config);
    // [ui] Releases the component handler if terminate did not.
    ~IPlugVST3() override;

    // ---- FUnknown [any thread] ---------------------------------------------------
    // IMidiMapping and IInfoListener first; IConnectionPoint is refused (a single
    // component has no peer); then the single component's interfaces. Every answer
    // adds a reference to this one object.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // ---- Steinberg::IPluginBase [ui] --------------------------------------------
    Steinberg::tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    Steinberg::tresult PLUGIN_API terminate() override;

    // ---- IComponent [ui] ---------------------------------------------------------
    // Tells the processor core (OnActiveChanged).
    Steinberg::tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // ---- IAudioProcessor ---------------------------------------------------------
    // [ui, not while processing]
    Steinberg::tresult PLUGIN_API setBusArrangements(Steinberg::Vst::SpeakerArrangement* inputs,
                                                     Steinberg::int32 numIns,
                                                     Steinberg::Vst::SpeakerArrangement* outputs,
                                                     Steinberg::int32 numOuts) override;
    // [any thread]
    Steinberg::tresult PLUGIN_API canProcessSampleSize(Steinberg::int32 symbolicSampleSize) override;
    Steinberg::uint32 PLUGIN_API getLatencySamples() override;
    Steinberg::uint32 PLUGIN_API getTailSamples() override;
    // [ui, not while processing]
    Steinberg::tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    Steinberg::tresult PLUGIN_API setProcessing(Steinberg::TBool state) override;
    // [audio]
    Steinberg::tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;

    // ---- IEditController [ui] ----------------------------------------------------
    // The component state holds everything: the controller ignores it.
    Steinberg::tresult PLUGIN_API setComponentState(Steinberg::IBStream* state) override;
    // kResultFalse for an index outside the parameter list.
    Steinberg::tresult PLUGIN_API getParameterInfo(Steinberg::int32 paramIndex,
                                                   Steinberg::Vst::ParameterInfo& info) override;
    Steinberg::tresult PLUGIN_API getParamStringByValue(Steinberg::Vst::ParamID id,
                                                        Steinberg::Vst::ParamValue valueNormalized,
                                                        Steinberg::Vst::String128 string) override;
    Steinberg::tresult PLUGIN_API getParamValueByString(Steinberg::Vst::ParamID id, Steinberg::Vst::TChar* string,
                                                        Steinberg::Vst::ParamValue& valueNormalized) override;
    // The parameter object takes the value; a plug-in parameter and the editor follow.
    Steinberg::tresult PLUGIN_API setParamNormalized(Steinberg::Vst::ParamID id,
                                                     Steinberg::Vst::ParamValue value) override;
    // "editor" makes a view (MakeEditorView) when the plug-in has an editor.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // ---- IEditController2 [ui] ---------------------------------------------------
    // Accepted and ignored: the editor decides how its knobs move.
    Steinberg::tresult PLUGIN_API setKnobMode(Steinberg::Vst::KnobMode mode) override;

    // ---- IUnitInfo [ui] ----------------------------------------------------------
    // kResultFalse for an index outside the unit list.
    Steinberg::tresult PLUGIN_API getUnitInfo(Steinberg::int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    // The preset names under the preset list's ID.
    Steinberg::tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, Steinberg::int32 programIndex,
                                                 Steinberg::Vst::String128 name) override;

    // ---- IMidiMapping [ui] -------------------------------------------------------
    Steinberg::tresult PLUGIN_API getMidiControllerAssignment(Steinberg::int32 busIndex, Steinberg::int16 channel,
                                                              Steinberg::Vst::CtrlNumber midiControllerNumber,
                                                              Steinberg::Vst::ParamID& id) override;

    // ---- ChannelContext::IInfoListener [ui] --------------------------------------
    Steinberg::tresult PLUGIN_API setChannelContextInfos(Steinberg::Vst::IAttributeList* list) override;

    // ---- Framework operations that reach the host --------------------------------
    // [ui] Edit gestures and values of plug-in parameter `paramIdx` to the component
    // handler (a value also to the host's parameter object first); nothing without a
    // handler or for an index that names no parameter.
    void BeginHostParamEdit(int paramIdx) override;
    void InformHostOfParamValue(int paramIdx, double normalized) override;
    void EndHostParamEdit(int paramIdx) override;
    // The editor's values and gestures reach them checked by the binding core
    // (BindingEditorSlots); terminate, like closing the editor, ends every gesture
    // still open.
    // [ui] Every value to the host at once, inside a group edit when the host has them.
    void PushAllParamsToHost() override;
    // [ui] Asks the host to re-read titles and units (restartComponent).
    void NotifyHostParamDetailsChanged() override;
    // [set-up] Stores the latency and asks the host to re-read it.
    void ChangeLatency(int frames) override;
    // [ui] The editor asks for a new (logical) size: the frame of the last view is
    // asked to resize it to that size at the editor's scale (when there is one and
    // the size changed), and the size is kept.
    bool RequestEditorResize(int width, int height) override;

    // [ui] The track the host reported (setChannelContextInfos).
    int TrackColor(int& red, int& green, int& blue) override;
    void TrackName(std::string& name) override;
    int TrackIndex() override;
    void TrackNamespace(std::string& name) override;
    int TrackNamespaceIndex() override;

    // ---- The editor view's link to the plug-in [ui] ------------------------------
    // The view created last, while it exists; null otherwise.
    Steinberg::IPlugView* LastEditorView() const noexcept { return lastView_; }
    // The view reports the frame the host gave it (setFrame) ...
    void EditorViewFrameChanged(Steinberg::IPlugView* view, Steinberg::IPlugFrame* frame) noexcept;
    // ... and that it is going away, so the plug-in never reaches a destroyed view.
    void EditorViewDestroyed(Steinberg::IPlugView* view) noexcept;
    // Looks the desktop's scale up again for the editor in `parent` (null: before the
    // view has a window); true when the editor's scale changed with it.
    bool RefreshDesktopScale(void* parent);

    OBJ_METHODS(IPlugVST3, SingleComponentEffect)

protected:
    // [ui] Makes the editor's plug view, with one reference for the host: an
    // IPlugVST3View unless a plug-in brings a view of its own.
    virtual Steinberg::IPlugView* MakeEditorView();
    // [ui] The desktop's scale for an editor in `parent`: the platform's answer
    // (platform/desktop_scale.h) unless a plug-in or a test knows better.
    virtual float DesktopScaleFor(void* parent);

    // IComponent::getState / setState: the parameter chunk and the bypass flag.
    Steinberg::tresult getProcessorState(Steinberg::IBStream* state) override;
    Steinberg::tresult setProcessorState(Steinberg::IBStream* state) override;
    // IEditController::getState / setState: nothing of its own, kResultOk.
    Steinberg::tresult getControllerState(Steinberg::IBStream* state) override;
    Steinberg::tresult setControllerState(Steinberg::IBStream* state) override;

    BindingCore& Binding() noexcept override { return binding_; }

private:
    Vst3BusLists BusLists() noexcept { return {audioInputs, audioOutputs, eventInputs, eventOutputs}; }
    // [ui, initialize] SetHost with the name the host application reports.
    void IdentifyHostOf(Steinberg::FUnknown* context);
    // [ui] The host's parameter object of plug-in parameter `paramIdx` takes
    // `normalized`; SyncParameterObjects gives every one its parameter's value.
    void SetParameterObject(int paramIdx, double normalized);
    void SyncParameterObjects();

    bool initialized_ = false;
    Steinberg::IPlugView* lastView_ = nullptr;  // not owned: the view holds this object
    Steinberg::IPlugFrame* lastViewFrame_ = nullptr;
};

}  // namespace cranzel
