/*
 * Holds the default behaviour of an object that a host sees as both audio component and edit
 * controller. Four bus lists are the shared state: the add methods fill them, the lookups go
 * through getBusList and getBus, and terminate empties them. Processing and state calls answer
 * kNotImplemented until a derived class overrides them. Both sides live on one reference count,
 * inherited from FObject but changed here through atomic operations.
 */
#include "vst3/single_component_effect.h"

#include <atomic>
#include <utility>

namespace cranzel {

using Steinberg::int32;
using Steinberg::tresult;
using Steinberg::uint32;
namespace Vst = Steinberg::Vst;

namespace detail {

// Reached from the final getState of this door, so a derived class changes controller state by
// overriding this hook and cannot override getState itself.
tresult ControllerStateDoor::getControllerState(Steinberg::IBStream*) { return Steinberg::kNotImplemented; }

tresult ControllerStateDoor::setControllerState(Steinberg::IBStream*) { return Steinberg::kNotImplemented; }

tresult ProcessorStateDoor::getProcessorState(Steinberg::IBStream*) { return Steinberg::kNotImplemented; }

tresult ProcessorStateDoor::setProcessorState(Steinberg::IBStream*) { return Steinberg::kNotImplemented; }

}  // namespace detail

namespace {

// Creates a bus and stores it in the list, returning a borrowed pointer. Only a failing push_back
// becomes null; an exception from creating the bus itself passes on to the caller.
template <typename BusType, typename... Args>
BusType* AppendBus(Vst::BusList& list, Args&&... args) {
    // A new FObject starts with the one reference the list takes over.
    Steinberg::IPtr<BusType> bus = Steinberg::owned(new BusType(std::forward<Args>(args)...));
    try {
        list.push_back(bus);
    } catch (...) {
        // The local pointer still holds a reference here, so leaving the function destroys the bus
        // that was not stored.
        return nullptr;
    }
    // The list's own reference keeps the bus alive once the local one is dropped on return.
    return bus.get();
}

}  // namespace

SingleComponentEffect::SingleComponentEffect()
    : audioInputs(Vst::kAudio, Vst::kInput),
      audioOutputs(Vst::kAudio, Vst::kOutput),
      eventInputs(Vst::kEvent, Vst::kInput),
      eventOutputs(Vst::kEvent, Vst::kOutput),
      processSetup{Vst::kRealtime, Vst::kSample32, 1024, 44100.0} {}

SingleComponentEffect::~SingleComponentEffect() = default;

// Needed although it only forwards: IComponent brings its own IPluginBase, whose initialize would
// stay pure virtual if just the controller branch implemented it.
tresult PLUGIN_API SingleComponentEffect::initialize(Steinberg::FUnknown* context) {
    return EditControllerEx1::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate() {
    // Bus pointers obtained earlier must not be used after this, since the lists drop their
    // references.
    removeAllBusses();
    return EditControllerEx1::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(Steinberg::TUID) { return Steinberg::kNotImplemented; }

tresult PLUGIN_API SingleComponentEffect::setIoMode(Vst::IoMode) { return Steinberg::kNotImplemented; }

int32 PLUGIN_API SingleComponentEffect::getBusCount(Vst::MediaType type, Vst::BusDirection dir) {
    const Vst::BusList* list = getBusList(type, dir);
    return list != nullptr ? static_cast<int32>(list->size()) : 0;
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                                     Vst::BusInfo& bus) {
    Vst::Bus* found = getBus(type, dir, index);
    if (found == nullptr) return Steinberg::kInvalidArgument;
    // A bus does not know its media type or direction, only the list it sits in does, so both are
    // filled in here and getInfo adds the rest.
    bus.mediaType = type;
    bus.direction = dir;
    return found->getInfo(bus) ? Steinberg::kResultTrue : Steinberg::kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(Vst::RoutingInfo&, Vst::RoutingInfo&) {
    return Steinberg::kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(Vst::MediaType type, Vst::BusDirection dir, int32 index,
                                                      Steinberg::TBool state) {
    Vst::Bus* bus = getBus(type, dir, index);
    if (bus == nullptr) return Steinberg::kInvalidArgument;
    bus->setActive(state);
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(Steinberg::TBool) { return Steinberg::kResultOk; }

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(Vst::SpeakerArrangement* inputs, int32 numIns,
                                                             Vst::SpeakerArrangement* outputs, int32 numOuts) {
    // Compares one direction with its list, by count first and then bus by bus. With a single
    // stereo bus (0x3), a request of one 0x3 matches, while one 0x80000 or two arrangements do
    // not.
    const auto matches = [](Vst::BusList& list, const Vst::SpeakerArrangement* requested, int32 count) {
        // A null array is acceptable only with a count of 0, which matches an empty list.
        if (count < 0 || static_cast<std::size_t>(count) != list.size() || (count > 0 && requested == nullptr))
            return false;
        for (int32 i = 0; i < count; ++i) {
            auto* bus = Steinberg::FCast<Vst::AudioBus>(list.at(static_cast<std::size_t>(i)).get());
            if (bus == nullptr || bus->getArrangement() != requested[i]) return false;
        }
        return true;
    };
    return matches(audioInputs, inputs, numIns) && matches(audioOutputs, outputs, numOuts) ? Steinberg::kResultTrue
                                                                                           : Steinberg::kResultFalse;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(Vst::BusDirection dir, int32 index,
                                                            Vst::SpeakerArrangement& arrangement) {
    Vst::Bus* found = getBus(Vst::kAudio, dir, index);
    if (found == nullptr) return Steinberg::kInvalidArgument;
    auto* bus = Steinberg::FCast<Vst::AudioBus>(found);
    if (bus == nullptr) return Steinberg::kResultFalse;
    arrangement = bus->getArrangement();
    return Steinberg::kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize) {
    return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64 ? Steinberg::kResultTrue
                                                                                        : Steinberg::kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples() { return 0; }

tresult PLUGIN_API SingleComponentEffect::setupProcessing(Vst::ProcessSetup& setup) {
    // The call is virtual, so a derived class that narrows the accepted sample sizes narrows this
    // check as well.
    if (canProcessSampleSize(setup.symbolicSampleSize) != Steinberg::kResultTrue) return Steinberg::kResultFalse;
    processSetup = setup;
    return Steinberg::kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(Steinberg::TBool) { return Steinberg::kResultOk; }

tresult PLUGIN_API SingleComponentEffect::process(Vst::ProcessData&) { return Steinberg::kNotImplemented; }

uint32 PLUGIN_API SingleComponentEffect::getTailSamples() { return Vst::kNoTail; }

uint32 PLUGIN_API SingleComponentEffect::getProcessContextRequirements() { return 0; }

// Each QUERY_INTERFACE line returns on a match, after adding a reference the caller must release.
// FUnknown and IPluginBase can be reached through several bases, so they are left to the
// controller branch, which gives a single pointer for each.
tresult PLUGIN_API SingleComponentEffect::queryInterface(const Steinberg::TUID iid, void** obj) {
    if (obj == nullptr) return Steinberg::kInvalidArgument;
    QUERY_INTERFACE(iid, obj, Vst::IComponent::iid, Vst::IComponent)
    QUERY_INTERFACE(iid, obj, Vst::IAudioProcessor::iid, Vst::IAudioProcessor)
    QUERY_INTERFACE(iid, obj, Vst::IProcessContextRequirements::iid, Vst::IProcessContextRequirements)
    QUERY_INTERFACE(iid, obj, Vst::IUnitInfo::iid, Vst::IUnitInfo)
    return EditControllerEx1::queryInterface(iid, obj);
}

uint32 PLUGIN_API SingleComponentEffect::addRef() {
    // Relaxed order is enough because the caller already holds a reference, so the object cannot
    // vanish meanwhile. fetch_add yields the old value: with a count of 1 it returns 1, and the
    // caller gets 2.
    return static_cast<uint32>(std::atomic_ref<int32>(refCount).fetch_add(1, std::memory_order_relaxed) + 1);
}

uint32 PLUGIN_API SingleComponentEffect::release() {
    // Acquire-release order makes what other threads wrote before their release visible to the
    // thread that deletes. The result is kept in a local because, once the count has dropped,
    // another thread may destroy the object.
    const int32 remaining = std::atomic_ref<int32>(refCount).fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining == 0) {
        // No member may be touched after this, hence the literal 0 that follows.
        delete this;
        return 0;
    }
    return static_cast<uint32>(remaining);
}

Vst::AudioBus* SingleComponentEffect::addAudioInput(const Vst::TChar* name, Vst::SpeakerArrangement arrangement,
                                                    Vst::BusType busType, int32 flags) {
    // The bus constructor takes the arrangement last, unlike this method's own parameter order.
    return AppendBus<Vst::AudioBus>(audioInputs, name, busType, flags, arrangement);
}

Vst::AudioBus* SingleComponentEffect::addAudioOutput(const Vst::TChar* name, Vst::SpeakerArrangement arrangement,
                                                     Vst::BusType busType, int32 flags) {
    return AppendBus<Vst::AudioBus>(audioOutputs, name, busType, flags, arrangement);
}

Vst::EventBus* SingleComponentEffect::addEventInput(const Vst::TChar* name, int32 channels, Vst::BusType busType,
                                                    int32 flags) {
    // As with audio buses, the constructor wants type and flags before the channel count.
    return AppendBus<Vst::EventBus>(eventInputs, name, busType, flags, channels);
}

Vst::EventBus* SingleComponentEffect::addEventOutput(const Vst::TChar* name, int32 channels, Vst::BusType busType,
                                                     int32 flags) {
    return AppendBus<Vst::EventBus>(eventOutputs, name, busType, flags, channels);
}

// Clearing releases each bus, which is destroyed unless someone else holds a reference.
tresult SingleComponentEffect::removeAudioBusses() {
    audioInputs.clear();
    audioOutputs.clear();
    return Steinberg::kResultOk;
}

tresult SingleComponentEffect::removeEventBusses() {
    eventInputs.clear();
    eventOutputs.clear();
    return Steinberg::kResultOk;
}

tresult SingleComponentEffect::removeAllBusses() {
    removeAudioBusses();
    removeEventBusses();
    return Steinberg::kResultOk;
}

Vst::BusList* SingleComponentEffect::getBusList(Vst::MediaType type, Vst::BusDirection dir) {
    // Checking the direction first lets the lines below treat whatever is not input as output.
    if (dir != Vst::kInput && dir != Vst::kOutput) return nullptr;
    if (type == Vst::kAudio) return dir == Vst::kInput ? &audioInputs : &audioOutputs;
    if (type == Vst::kEvent) return dir == Vst::kInput ? &eventInputs : &eventOutputs;
    return nullptr;
}

Vst::Bus* SingleComponentEffect::getBus(Vst::MediaType type, Vst::BusDirection dir, int32 index) {
    Vst::BusList* list = getBusList(type, dir);
    // Valid indexes run from 0 to size minus 1, so an empty list refuses them all. The negative
    // test precedes the conversion to an unsigned type.
    if (list == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size()) return nullptr;
    return list->at(static_cast<std::size_t>(index)).get();
}

Vst::AudioBus* SingleComponentEffect::getAudioBus(Vst::BusDirection dir, int32 index) {
    // FCast passes null through, so a failed lookup needs no check of its own.
    return Steinberg::FCast<Vst::AudioBus>(getBus(Vst::kAudio, dir, index));
}

}  // namespace cranzel
