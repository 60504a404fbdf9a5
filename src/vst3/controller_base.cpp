/*
 * Fills a VST3 edit controller with the plug-in's units and parameters and answers the host's
 * calls about them. InitializeController builds the whole list: the root unit, the bypass, the
 * plug-in's parameters with their groups, then the MIDI controllers. The later calls rely on the
 * ids given there: SetParamNormalized tells plug-in parameters from the rest by id, and
 * GetMidiControllerAssignment computes the same ids again. The container and the controller own
 * the objects, and this class keeps only a bare pointer to the bypass. The channel's name, colour
 * and position come from SetChannelContextInfos.
 */
#include "vst3/controller_base.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "vst3/midi_controller_names.h"
#include "vst3/param_ids.h"
#include "vst3/vst3_text.h"

namespace cranzel {
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::int64;
using Steinberg::IPtr;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::owned;
using Steinberg::tresult;

namespace {
constexpr int kInstrumentKind = 1;
// Track names and namespaces longer than this are cut: the length comes from the
// host and must not decide how much memory is taken.
constexpr int64 kMaxChannelTextUnits = 1024;

// The container and the unit list adopt the reference of a new object; if storing
// it fails, the IPtr still owns it and releases it.
template <typename T>
T* AdoptParameter(Vst::ParameterContainer& parameters, IPtr<T> parameter) {
    // take() gives up the reference without releasing it, since the container now holds it. The
    // returned pointer is thus borrowed and valid only while the container keeps the parameter.
    parameters.addParameter(parameter.get());
    return parameter.take();
}

void AdoptUnit(Vst::EditControllerEx1& controller, IPtr<Vst::Unit> unit) {
    controller.addUnit(unit.get());
    unit.take();
}

// The string under `key`, `length` UTF-16 units long, as UTF-8; false when the host
// does not have it.
bool ReadChannelText(Vst::IAttributeList& list, Vst::IAttributeList::AttrID key, int64 length, std::string& text) {
    // A length of -5 becomes 0 and one of 5000 becomes 1024; the buffer then has one unit more,
    // for the terminator.
    const auto units = static_cast<std::size_t>(std::clamp<int64>(length, 0, kMaxChannelTextUnits));
    std::vector<Vst::TChar> buffer(units + 1, 0);
    // The size is passed in bytes, not units: at the limit, 1025 units of two bytes make 2050. On
    // failure `text` keeps what it held.
    if (list.getString(key, buffer.data(), static_cast<Steinberg::uint32>(buffer.size() * sizeof(Vst::TChar))) !=
        kResultOk)
        return false;
    // Ends the text even if the host filled the buffer to its last unit.
    buffer[units] = 0;
    text = vst3::Utf16ToUtf8(buffer.data(), units);
    return true;
}
}  // namespace

// Gives the unit of a parameter group, creating it the first time the name appears. Ids are
// positions in paramGroups_ plus one, because 0 is the root unit; parameters without a group go to
// the root.
Vst::UnitID IPlugVST3ControllerBase::UnitForGroup(const char* group, Vst::EditControllerEx1& controller) {
    if (!group || group[0] == '\0') return Vst::kRootUnitId;
    const auto found = std::find(paramGroups_.begin(), paramGroups_.end(), group);
    if (found != paramGroups_.end()) return static_cast<Vst::UnitID>(found - paramGroups_.begin()) + 1;
    paramGroups_.emplace_back(group);
    // Read after the name is appended, so it equals position plus one: the third group gets 3, and
    // a later search finds it at position 2 and returns 3 again.
    const auto unitId = static_cast<Vst::UnitID>(paramGroups_.size());
    Vst::String128 name;
    vst3::WidenBytes(group, name);
    AdoptUnit(controller, owned(new Vst::Unit(name, unitId, Vst::kRootUnitId)));
    return unitId;
}

void IPlugVST3ControllerBase::InitializeController(IPlugAPIBase& plug, int effectKind, bool acceptsMidi,
                                                   Vst::EditControllerEx1& controller,
                                                   Vst::ParameterContainer& parameters) {
    // A second initialize (after terminate) starts from the plug-in's parameters again.
    paramGroups_.clear();
    // Cleared here because an instrument creates no bypass, and a pointer from an earlier round
    // would otherwise remain.
    bypassParameter_ = nullptr;

    AdoptUnit(controller, owned(new Vst::Unit(STR16("Root"), Vst::kRootUnitId, Vst::kNoParentUnitId)));

    // An instrument gets no bypass parameter; the other kinds do.
    if (effectKind != kInstrumentKind)
        bypassParameter_ = AdoptParameter(parameters, owned(new IPlugVST3BypassParameter()));

    for (int i = 0; i < plug.NParams(); ++i) {
        const IParam& param = *plug.GetParam(i);
        const Vst::UnitID unit = UnitForGroup(param.Group(), controller);
        // The id is the parameter's index in the plug-in, which lets SetParamNormalized turn an id
        // back into an index with a plain cast.
        AdoptParameter(parameters, owned(new IPlugVST3Parameter(param, static_cast<Vst::ParamID>(i), unit)));
    }

    if (!acceptsMidi) return;
    // Counted from the units present, so this must follow the groups. With the root and two groups
    // (ids 0, 1 and 2) the count is 3 and this unit gets 4; the first channel then gets 5. Id 3
    // stays unused, which does no harm, as ids need only be distinct.
    const Vst::UnitID midiUnit = controller.getUnitCount() + 1;
    AdoptUnit(controller, owned(new Vst::Unit(STR16("MIDI CCs"), midiUnit, Vst::kRootUnitId)));
    for (int channel = 0; channel < kMidiControllerChannels; ++channel) {
        char channelName[16];
        // Channels count from 0 here but from 1 in the names: channel 0 becomes "CH1".
        std::snprintf(channelName, sizeof channelName, "CH%i", channel + 1);
        Vst::String128 wideName;
        vst3::WidenBytes(channelName, wideName);
        const Vst::UnitID channelUnit = controller.getUnitCount() + 1;
        AdoptUnit(controller, owned(new Vst::Unit(wideName, channelUnit, midiUnit)));

        // Each channel owns a block of kMidiControllersPerChannel ids, and a controller's number
        // is its place in the block. GetMidiControllerAssignment repeats this sum, so the two must
        // change together or the host would move the wrong parameter.
        const Vst::ParamID base =
            kMidiControllerParamBase + static_cast<Vst::ParamID>(channel * kMidiControllersPerChannel);
        const auto addController = [&](int controllerNumber, const char* title, double defaultNormalized) {
            Vst::String128 wideTitle;
            vst3::WidenBytes(title, wideTitle);
            AdoptParameter(parameters,
                           owned(new Vst::Parameter(wideTitle, base + static_cast<Vst::ParamID>(controllerNumber),
                                                    nullptr, defaultNormalized, 0, 0, channelUnit)));
        };
        // The 128 controllers, aftertouch and pitch bend make 130 parameters for each channel.
        for (int n = 0; n < 128; ++n) addController(n, MidiControllerName(n).c_str(), 0.0);
        addController(kChannelAftertouchController, "Channel Aftertouch", 0.0);
        // Pitch bend rests in the middle of its range, so its default is 0.5; 0.0 would be fully
        // bent down.
        addController(kPitchBendController, "Pitch Bend", 0.5);
    }
}

// Only the pointer is dropped; the object belongs to the parameter container.
void IPlugVST3ControllerBase::TerminateController() noexcept { bypassParameter_ = nullptr; }

// Stores a value from the host in the parameter's object and, for the plug-in's own parameters,
// passes it on to the editor. An id the container does not know is refused before anything
// changes.
tresult IPlugVST3ControllerBase::SetParamNormalized(BindingCore& binding, Vst::ParameterContainer& parameters,
                                                    Vst::ParamID id, Vst::ParamValue value) {
    Vst::Parameter* parameter = parameters.getParameter(id);
    if (!parameter) return kResultFalse;
    parameter->setNormalized(value);
    // Bypass and MIDI controllers only keep their objects' values: the processor
    // follows the changes the host delivers with the audio.
    if (id < kBypassParamId) binding.HostNormalizedValueToEditor(static_cast<int>(id), value);
    return kResultOk;
}

tresult IPlugVST3ControllerBase::GetMidiControllerAssignment(int32 busIndex, Steinberg::int16 channel,
                                                             Vst::CtrlNumber controller, Vst::ParamID& id) noexcept {
    // Only the first bus has MIDI parameters; on refusal `id` is left as it was.
    if (busIndex != 0 || channel >= kMidiControllerChannels) return kResultFalse;
    id = kMidiControllerParamBase + static_cast<Vst::ParamID>(channel * kMidiControllersPerChannel + controller);
    return kResultOk;
}

// A wrong list, a plug-in without presets or a null `name` is refused, but an index outside the
// presets succeeds with an empty name.
tresult IPlugVST3ControllerBase::GetProgramName(const IPluginBase& plug, Vst::ProgramListID listId, int32 index,
                                                Vst::String128 name) noexcept {
    if (listId != kPresetListId || plug.NPresets() <= 0 || !name) return kResultFalse;
    if (index >= 0 && index < plug.NPresets())
        vst3::WidenBytes(plug.GetPreset(index).name, name);
    else
        name[0] = 0;
    return kResultOk;
}

// Each attribute is taken on its own: one the host leaves out keeps its value from an earlier
// call, and the result is still success.
tresult IPlugVST3ControllerBase::SetChannelContextInfos(Vst::IAttributeList* list) {
    if (!list) return kResultFalse;
    namespace Context = Vst::ChannelContext;
    int64 value = 0;
    // The length has to be read first, since it sizes the buffer for the name that follows;
    // without it the name is not asked for.
    if (list->getInt(Context::kChannelNameLengthKey, value) == kResultOk)
        ReadChannelText(*list, Context::kChannelNameKey, value, channelName_);
    if (list->getInt(Context::kChannelIndexKey, value) == kResultOk) channelIndex_ = static_cast<int32_t>(value);
    // The attribute arrives as 64 bits, of which the lower 32 are kept as the colour.
    if (list->getInt(Context::kChannelColorKey, value) == kResultOk) channelColor_ = static_cast<uint32_t>(value);
    if (list->getInt(Context::kChannelIndexNamespaceOrderKey, value) == kResultOk)
        channelNamespaceOrder_ = static_cast<int32_t>(value);
    if (list->getInt(Context::kChannelIndexNamespaceLengthKey, value) == kResultOk)
        ReadChannelText(*list, Context::kChannelIndexNamespaceKey, value, channelNamespace_);
    return kResultOk;
}

}  // namespace cranzel
