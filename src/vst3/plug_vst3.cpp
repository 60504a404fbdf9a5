/*
 * Joins the host's VST 3 calls to the framework's bases. Most entry points check an index or
 * pointer, then forward to the processor base, the controller base or the single component,
 * several of them through FalseOnThrow. Initialization builds buses before parameters and undoes
 * both when a step throws. In the other direction, edits and restart requests go out through the
 * component handler. Editor resizes travel through lastView_ and lastViewFrame_, two unowned
 * pointers that createView sets and the view's own notifications keep current.
 */
#include "vst3/plug_vst3.h"

#include <cstring>
#include <exception>

#include "framework/editor_scale.h"
#include "framework/host_identification.h"
#include "platform/desktop_scale.h"
#include "vst3/vst3_host.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "vst3/param_ids.h"
#include "vst3/plug_view.h"
#include "vst3/vst3_text.h"

namespace cranzel {
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;
using Steinberg::uint32;

namespace {
// No exception leaves a host call: a call that throws answers kResultFalse.
template <typename Call>
tresult FalseOnThrow(Call&& call) noexcept {
    // The callable's own result passes through unchanged, so a refusal and a caught exception can
    // both reach the host as kResultFalse.
    try {
        return call();
    } catch (const std::exception&) {
        return kResultFalse;
    }
}
}  // namespace

// Base order matters here: the class lists BindingEditorSlots first, so it is already built when
// the processor base receives `*this` and the message queues. The controller side is set up later,
// in initialize.
IPlugVST3::IPlugVST3(const PluginConfig& config)
    : BindingEditorSlots(config),
      IPlugVST3ProcessorBase(
          config, *this, ProcessorTransferQueues{midiMsgsFromEditor_, midiMsgsFromProcessor_, sysExDataFromEditor_}) {}

IPlugVST3::~IPlugVST3() {
    // A host that releases the object without terminate still gets its handler back.
    setComponentHandler(nullptr);
}

// ---- FUnknown -----------------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::queryInterface(const Steinberg::TUID iid, void** obj) {
    // This test comes first because everything below writes through `obj`.
    if (!obj) return Steinberg::kInvalidArgument;
    // On a match the macro stores the cast pointer, adds a reference and returns from this
    // function, so the lines below run only for other IDs. IConnectionPoint has to be turned away
    // before the final delegation, or the base class would get to answer for it.
    QUERY_INTERFACE(iid, obj, Vst::IMidiMapping::iid, Vst::IMidiMapping)
    QUERY_INTERFACE(iid, obj, Vst::ChannelContext::IInfoListener::iid, Vst::ChannelContext::IInfoListener)
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Vst::IConnectionPoint::iid)) {
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    return SingleComponentEffect::queryInterface(iid, obj);
}

// Several interface bases declare addRef and release. Overriding them here sends every one to the
// single component's counter, so the object has one lifetime whichever interface the host holds.
uint32 PLUGIN_API IPlugVST3::addRef() { return SingleComponentEffect::addRef(); }

uint32 PLUGIN_API IPlugVST3::release() { return SingleComponentEffect::release(); }

// ---- Steinberg::IPluginBase -----------------------------------------------------------

tresult PLUGIN_API IPlugVST3::initialize(Steinberg::FUnknown* context) {
    // Hosts initialize through the component and again through the controller: the
    // second call finds everything built.
    if (initialized_) return kResultFalse;
    // A base that fails to initialize returns its own code to the host, and nothing of this class
    // needs undoing yet.
    if (const tresult stored = SingleComponentEffect::initialize(context); stored != kResultOk) return stored;
    // The host is identified before OnHostKnown runs, and the parameters exist before
    // NotifyAllParamsChanged announces their values. A throw at any step tears down the controller
    // first and then the base, the same order terminate uses.
    try {
        BuildBuses(BusLists());
        InitializeController(*this, EffectKind(), AcceptsMidi(), *this, parameters);
        IdentifyHostOf(context);
        OnHostKnown();
        NotifyAllParamsChanged(kSourceReset);
        vst3::OfferHostContext(context);
    } catch (const std::exception&) {
        TerminateController();
        SingleComponentEffect::terminate();
        return kResultFalse;
    }
    // Set only after every step succeeded, so a host may call initialize again after a failed
    // attempt.
    initialized_ = true;
    return kResultOk;
}

void IPlugVST3::IdentifyHostOf(Steinberg::FUnknown* context) {
    // A host kind that is already known is kept, and without a context there is nobody to ask.
    if (HostKind() != kHostUninit || !context) return;
    Steinberg::FUnknownPtr<Vst::IHostApplication> host(context);
    if (!host) return;
    // Zero-filled so that the text is empty and terminated even if getName writes nothing.
    Vst::String128 name{};
    host->getName(name);
    SetHost(vst3::NarrowLowBytes(name, vst3::kString128Chars).c_str(), 0);
}

tresult PLUGIN_API IPlugVST3::terminate() {
    binding_.EndOpenEditorGestures();  // while the host's handler is still known
    TerminateController();
    // Clearing the flag lets a later initialize build everything again.
    initialized_ = false;
    return SingleComponentEffect::terminate();
}

// ---- IComponent -----------------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::setActive(Steinberg::TBool state) {
    return FalseOnThrow([&] {
        // TBool is an integer type, so any nonzero value counts as active.
        binding_.SetActive(state != 0);
        return kResultOk;
    });
}

// ---- IAudioProcessor ----------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                 Vst::SpeakerArrangement* outputs, int32 numOuts) {
    return SetBusArrangements(inputs, numIns, outputs, numOuts, BusLists());
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize) {
    return CanProcessSampleSize(symbolicSampleSize);
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples() { return GetLatencySamples(); }

uint32 PLUGIN_API IPlugVST3::getTailSamples() { return GetTailSamples(); }

tresult PLUGIN_API IPlugVST3::setupProcessing(Vst::ProcessSetup& setup) { return SetupProcessing(setup); }

tresult PLUGIN_API IPlugVST3::setProcessing(Steinberg::TBool state) { return SetProcessing(state); }

tresult PLUGIN_API IPlugVST3::process(Vst::ProcessData& data) { return Process(data, audioInputs, audioOutputs); }

// ---- IEditController ------------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::setComponentState(Steinberg::IBStream*) { return kResultOk; }

tresult IPlugVST3::getControllerState(Steinberg::IBStream*) { return kResultOk; }

tresult IPlugVST3::setControllerState(Steinberg::IBStream*) { return kResultOk; }

tresult PLUGIN_API IPlugVST3::getParameterInfo(int32 paramIndex, Vst::ParameterInfo& info) {
    // With 10 parameters the valid indices are 0 to 9; an empty list refuses every index.
    if (paramIndex < 0 || paramIndex >= parameters.getParameterCount()) return kResultFalse;
    return SingleComponentEffect::getParameterInfo(paramIndex, info);
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(Vst::ParamID id, Vst::ParamValue valueNormalized,
                                                    Vst::String128 string) {
    if (!string) return kResultFalse;
    return FalseOnThrow([&] { return SingleComponentEffect::getParamStringByValue(id, valueNormalized, string); });
}

tresult PLUGIN_API IPlugVST3::getParamValueByString(Vst::ParamID id, Vst::TChar* string,
                                                    Vst::ParamValue& valueNormalized) {
    if (!string) return kResultFalse;
    return FalseOnThrow([&] { return SingleComponentEffect::getParamValueByString(id, string, valueNormalized); });
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(Vst::ParamID id, Vst::ParamValue value) {
    return FalseOnThrow([&] { return SetParamNormalized(binding_, parameters, id, value); });
}

Steinberg::IPlugView* PLUGIN_API IPlugVST3::createView(Steinberg::FIDString name) {
    // The name is tested for null before strcmp reads it, and the match is exact: "Editor" gets no
    // view.
    if (!HasEditor() || !name || std::strcmp(name, Vst::ViewType::kEditor) != 0) return nullptr;
    Steinberg::IPlugView* view = nullptr;
    try {
        // Hosts ask for the size before they attach the view: the scale must be known now.
        RefreshDesktopScale(nullptr);
        view = MakeEditorView();
    } catch (const std::exception&) {
        return nullptr;
    }
    // MakeEditorView can be overridden and may return null; the links to an earlier view then stay
    // as they were. For a new view the frame is cleared, because the old frame belongs to another
    // view and the new one reports its own through EditorViewFrameChanged.
    if (view) {
        lastView_ = view;
        lastViewFrame_ = nullptr;
    }
    return view;
}

Steinberg::IPlugView* IPlugVST3::MakeEditorView() { return new IPlugVST3View(*this); }

float IPlugVST3::DesktopScaleFor(void* parent) { return platform::DesktopScale(parent); }

// The lookup goes through the virtual DesktopScaleFor, so an override also takes effect for the
// refresh in createView.
bool IPlugVST3::RefreshDesktopScale(void* parent) { return SetDesktopEditorScale(DesktopScaleFor(parent)); }

tresult PLUGIN_API IPlugVST3::setKnobMode(Vst::KnobMode) { return kResultOk; }

// ---- IUnitInfo ------------------------------------------------------------------------

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, Vst::UnitInfo& info) {
    if (unitIndex < 0 || unitIndex >= getUnitCount()) return kResultFalse;
    return SingleComponentEffect::getUnitInfo(unitIndex, info);
}

tresult PLUGIN_API IPlugVST3::getProgramName(Vst::ProgramListID listId, int32 programIndex, Vst::String128 name) {
    return GetProgramName(*this, listId, programIndex, name);
}

// ---- IMidiMapping, IInfoListener --------------------------------------------------------

tresult PLUGIN_API IPlugVST3::getMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
                                                          Vst::CtrlNumber midiControllerNumber, Vst::ParamID& id) {
    return GetMidiControllerAssignment(busIndex, channel, midiControllerNumber, id);
}

tresult PLUGIN_API IPlugVST3::setChannelContextInfos(Vst::IAttributeList* list) {
    return FalseOnThrow([&] { return SetChannelContextInfos(list); });
}

// ---- Framework operations that reach the host --------------------------------------------

void IPlugVST3::BeginHostParamEdit(int paramIdx) {
    // Parameter indices double as VST 3 IDs. The check precedes the cast because a negative index
    // would turn into a huge unsigned ID: -1 becomes 4294967295.
    if (IsPluginParam(paramIdx)) beginEdit(static_cast<Vst::ParamID>(paramIdx));
}

void IPlugVST3::InformHostOfParamValue(int paramIdx, double normalized) {
    if (!IsPluginParam(paramIdx)) return;
    // What the host is told, its parameter object shows.
    SetParameterObject(paramIdx, normalized);
    // The parameter object is updated before this call, so a host that reads the value back while
    // handling the edit finds the new one.
    performEdit(static_cast<Vst::ParamID>(paramIdx), normalized);
}

void IPlugVST3::EndHostParamEdit(int paramIdx) {
    if (IsPluginParam(paramIdx)) endEdit(static_cast<Vst::ParamID>(paramIdx));
}

void IPlugVST3::PushAllParamsToHost() {
    // All parameter objects are brought up to date before the first edit goes out. A host reacting
    // to parameter 0 therefore already reads the current value of parameter 5.
    SyncParameterObjects();
    startGroupEdit();
    for (int i = 0; i < NParams(); ++i) InformHostOfParamValue(i, GetParam(i)->GetNormalized());
    finishGroupEdit();
}

void IPlugVST3::SetParameterObject(int paramIdx, double normalized) {
    // The lookup is by ID, not by list position, and an ID without an object is skipped.
    if (Vst::Parameter* parameter = parameters.getParameter(static_cast<Vst::ParamID>(paramIdx)))
        parameter->setNormalized(normalized);
}

void IPlugVST3::SyncParameterObjects() {
    for (int i = 0; i < NParams(); ++i) SetParameterObject(i, GetParam(i)->GetNormalized());
}

void IPlugVST3::NotifyHostParamDetailsChanged() {
    if (componentHandler) componentHandler->restartComponent(Vst::kParamTitlesChanged);
}

void IPlugVST3::ChangeLatency(int frames) {
    // The new latency is stored first because the host may call getLatencySamples from inside
    // restartComponent. The qualified name picks the base version; unqualified, the call would
    // recurse.
    IPlugProcessor::ChangeLatency(frames);
    if (componentHandler) componentHandler->restartComponent(Vst::kLatencyChanged);
}

bool IPlugVST3::RequestEditorResize(int width, int height) {
    // The lambda is only the host-facing half of the request and does nothing until a view exists
    // and has reported a frame. For example, a logical 600 x 400 at scale 1.5 asks the frame for
    // 900 x 600.
    return binding_.RequestEditorResize(width, height, [this](int newWidth, int newHeight) {
        if (!lastView_ || !lastViewFrame_) return;
        // The host sizes its window in physical pixels, at the scale the view reports.
        Steinberg::ViewRect rect(0, 0, ScaledLength(newWidth, EditorScale()), ScaledLength(newHeight, EditorScale()));
        lastViewFrame_->resizeView(lastView_, &rect);
    });
}

int IPlugVST3::TrackColor(int& red, int& green, int& blue) {
    const uint32_t color = ChannelColor();
    // Red, green and blue sit in the lower three bytes, from high to low, and the top byte is
    // dropped: 0xFF336699 gives 51, 102 and 153.
    red = static_cast<int>((color >> 16) & 0xFF);
    green = static_cast<int>((color >> 8) & 0xFF);
    blue = static_cast<int>(color & 0xFF);
    return 0;
}

void IPlugVST3::TrackName(std::string& name) { name = ChannelName(); }

int IPlugVST3::TrackIndex() { return ChannelIndex(); }

void IPlugVST3::TrackNamespace(std::string& name) { name = ChannelNamespace(); }

int IPlugVST3::TrackNamespaceIndex() { return ChannelNamespaceOrder(); }

// ---- Editor view link ---------------------------------------------------------------------

void IPlugVST3::EditorViewFrameChanged(Steinberg::IPlugView* view, Steinberg::IPlugFrame* frame) noexcept {
    // Only the newest view may change the frame, so a late setFrame on an older view cannot
    // redirect resizes. The null test keeps a null `view` from matching an empty lastView_.
    if (view && view == lastView_) lastViewFrame_ = frame;
}

void IPlugVST3::EditorViewDestroyed(Steinberg::IPlugView* view) noexcept {
    // Destroying an older view leaves the links of a newer one intact. Both pointers are cleared
    // together, so the frame never outlasts the view it came with.
    if (view && view == lastView_) {
        lastView_ = nullptr;
        lastViewFrame_ = nullptr;
    }
}

}  // namespace cranzel
