/*
 * Takes one audio effect from its factory to running and back. Create picks the class, initializes
 * the component and finds its processor and controller; the parameter methods ask that controller;
 * Start settles the stereo format and activates, Process hands over a block, and Stop undoes
 * Start. active_ and processing_ record how far Start got, which lets Stop run at any time, also
 * twice or from the destructor. context_ is the transport that Start resets and Process moves
 * forward.
 */
#include "effect_instance.h"

#include <algorithm>
#include <cctype>

#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include "memory_stream.h"

namespace cranzel::host {
namespace {
using namespace Steinberg;

// Works on UTF-16 units, not characters: a unit from 0x80 up becomes '?', so a surrogate pair
// gives two of them. A null pointer gives an empty string.
std::string Narrow(const Vst::TChar* text) {
    std::string out;
    for (; text && *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

std::string Lower(std::string text) {
    // tolower is undefined for negative values, hence the unsigned char parameter.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}
}  // namespace

std::unique_ptr<EffectInstance> EffectInstance::Create(const Vst3Module& module, FUnknown* hostContext,
                                                       std::string& error) {
    IPluginFactory* factory = module.Factory();
    std::unique_ptr<EffectInstance> instance(new EffectInstance());
    PClassInfo info{};
    bool found = false;
    // The !found test ends the loop before the next getClassInfo can overwrite info, which
    // therefore still describes the first match below.
    for (int32 i = 0, n = factory->countClasses(); i < n && !found; ++i)
        found = factory->getClassInfo(i, &info) == kResultOk && std::string(info.category) == kVstAudioEffectClass;
    if (!found) {
        error = "the module has no audio effect class";
        return nullptr;
    }
    // strnlen stops at the array's end, in case a name fills it without a terminator.
    instance->className_ = std::string(info.name, strnlen(info.name, sizeof info.name));

    void* object = nullptr;
    if (factory->createInstance(info.cid, Vst::IComponent::iid, &object) != kResultOk || !object) {
        error = "the factory could not create " + instance->className_;
        return nullptr;
    }
    // createInstance returns a reference that is already counted; owned adopts it without adding
    // another.
    instance->component_ = owned(static_cast<Vst::IComponent*>(object));
    if (instance->component_->initialize(hostContext) != kResultOk) {
        error = instance->className_ + " failed to initialize";
        // Dropped here so that the destructor, which terminates any component it finds, does not
        // terminate one that never initialized.
        instance->component_ = nullptr;
        return nullptr;
    }
    instance->processor_ = FUnknownPtr<Vst::IAudioProcessor>(instance->component_);
    if (!instance->processor_) {
        error = instance->className_ + " is not an audio processor";
        return nullptr;
    }

    // A single component answers this query itself; only when it does not is a second object
    // created from the class id it names.
    instance->controller_ = FUnknownPtr<Vst::IEditController>(instance->component_);
    if (!instance->controller_) {
        TUID controllerId;
        if (instance->component_->getControllerClassId(controllerId) == kResultOk &&
            factory->createInstance(controllerId, Vst::IEditController::iid, &object) == kResultOk && object) {
            instance->controller_ = owned(static_cast<Vst::IEditController*>(object));
            // Tells the destructor that the controller needs its own terminate. For a single
            // component that call would reach the same object twice.
            instance->separateController_ = true;
            instance->controller_->initialize(hostContext);
            auto state = MakeHostObject<MemoryStream>();
            if (instance->component_->getState(state) == kResultOk) {
                // getState leaves the position behind the last byte written; without this seek the
                // controller would read from the end.
                state->seek(0, IBStream::kIBSeekSet, nullptr);
                instance->controller_->setComponentState(state);
            }
        }
    }
    if (!instance->controller_) {
        error = instance->className_ + " has no edit controller";
        return nullptr;
    }
    return instance;
}

EffectInstance::~EffectInstance() {
    // Teardown runs backwards: processing stops first, then a separate controller is terminated,
    // then the component. component_ keeps its reference through terminate and releases it when
    // the members are destroyed.
    Stop();
    if (separateController_ && controller_) controller_->terminate();
    controller_ = nullptr;
    processor_ = nullptr;
    if (component_) component_->terminate();
}

std::vector<ParameterDescription> EffectInstance::Parameters() const {
    std::vector<ParameterDescription> list;
    for (int32 i = 0, n = controller_->getParameterCount(); i < n; ++i) {
        Vst::ParameterInfo info{};
        // A skipped entry shifts those after it, so a position in the list is not always the
        // controller's index; use the id to address a parameter.
        if (controller_->getParameterInfo(i, info) != kResultOk) continue;
        list.push_back(
            {info.id, Narrow(info.title), Narrow(info.units), info.stepCount, info.flags, info.defaultNormalizedValue});
    }
    return list;
}

std::optional<ParameterDescription> EffectInstance::FindParameter(const std::string& title) const {
    // Each call reads the whole list from the controller again. When titles repeat, the first in
    // the controller's order wins.
    for (const ParameterDescription& p : Parameters())
        if (Lower(p.title) == Lower(title)) return p;
    return std::nullopt;
}

std::string EffectInstance::DisplayText(Vst::ParamID id, double normalized) const {
    Vst::String128 text{};
    if (controller_->getParamStringByValue(id, normalized, text) != kResultOk) return {};
    return Narrow(text);
}

double EffectInstance::ToPlain(Vst::ParamID id, double normalized) const {
    return controller_->normalizedParamToPlain(id, normalized);
}

double EffectInstance::ToNormalized(Vst::ParamID id, double plain) const {
    return controller_->plainParamToNormalized(id, plain);
}

bool EffectInstance::Start(double sampleRate, int maxBlockSize, int32 processMode, std::string& error) {
    Vst::SpeakerArrangement in = Vst::SpeakerArr::kStereo, out = Vst::SpeakerArr::kStereo;
    // VST 3 expects arrangements and setup to be settled while the component is inactive, so
    // setActive comes after them, and a restart with another rate or block size needs Stop first.
    if (processor_->setBusArrangements(&in, 1, &out, 1) != kResultOk) {
        error = className_ + " does not take stereo in and out";
        return false;
    }
    // Only bus 0 is switched on in each direction; further buses, such as a side chain, are not
    // activated here.
    if (component_->getBusCount(Vst::kAudio, Vst::kInput) > 0)
        component_->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    if (component_->getBusCount(Vst::kAudio, Vst::kOutput) > 0)
        component_->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    if (processor_->canProcessSampleSize(Vst::kSample32) != kResultOk) {
        error = className_ + " cannot process 32-bit samples";
        return false;
    }
    Vst::ProcessSetup setup{processMode, Vst::kSample32, maxBlockSize, sampleRate};
    if (processor_->setupProcessing(setup) != kResultOk) {
        error = className_ + " refused the processing setup";
        return false;
    }
    if (component_->setActive(true) != kResultOk) {
        error = className_ + " could not be activated";
        return false;
    }
    // Set only once setActive has succeeded, so after an earlier return Stop does not deactivate
    // something that was never active.
    active_ = true;
    processMode_ = processMode;
    context_ = {};
    context_.state =
        Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid | Vst::ProcessContext::kTimeSigValid;
    context_.sampleRate = sampleRate;
    context_.tempo = 120.0;
    context_.timeSigNumerator = 4;
    context_.timeSigDenominator = 4;
    processor_->setProcessing(true);
    processing_ = true;
    return true;
}

bool EffectInstance::Process(std::span<float* const> inputs, std::span<float* const> outputs, int frames,
                             Vst::IParameterChanges* changes) {
    Vst::AudioBusBuffers inBus, outBus;
    inBus.numChannels = static_cast<int32>(inputs.size());
    // No audio is copied: the bus points at the caller's channel pointers, which must stay valid
    // during the call. The cast is needed because the SDK field is not const.
    inBus.channelBuffers32 = const_cast<float**>(inputs.data());
    outBus.numChannels = static_cast<int32>(outputs.size());
    outBus.channelBuffers32 = const_cast<float**>(outputs.data());

    Vst::ProcessData data;
    data.processMode = processMode_;
    data.processContext = &context_;
    data.symbolicSampleSize = Vst::kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = changes;
    const bool ok = processor_->process(data) == kResultOk;
    // Advances even when process fails, so the transport keeps pace with the blocks handed in:
    // with 512 frames each, the third block starts at sample 1024.
    context_.projectTimeSamples += frames;
    return ok;
}

void EffectInstance::Stop() {
    if (processing_) processor_->setProcessing(false);
    processing_ = false;
    if (active_) component_->setActive(false);
    active_ = false;
}

}  // namespace cranzel::host
