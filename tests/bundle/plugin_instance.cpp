/*
 * Builds an effect from a plug-in factory and drives it through a host's life cycle, so tests can
 * run audio and read the saved state. Create hands back an instance that is initialized but not
 * yet active; Start configures it and switches processing on, and Stop or the destructor switches
 * it off. Two flags record how far Start got, so shutdown undoes just the steps that succeeded.
 * StoredValues decodes the doubles at the front of the bytes that State returns.
 */
#include "plugin_instance.h"

#include <cstring>

#include "audio_block.h"
#include "bundle_under_test.h"
#include "memory_stream.h"
#include "parameter_changes.h"

namespace cranzel::test {
using namespace Steinberg;

std::unique_ptr<PluginInstance> PluginInstance::Create(IPluginFactory& factory, FUnknown* context, std::string& error) {
    void* object = nullptr;
    if (factory.createInstance(kCranzelClassId, Vst::IComponent::iid, &object) != kResultOk || !object) {
        error = "createInstance(IComponent) failed";
        return nullptr;
    }
    std::unique_ptr<PluginInstance> instance(new PluginInstance());
    // createInstance hands over one reference; owned adopts it without adding another, so the
    // smart pointer's release balances it.
    instance->component_ = owned(static_cast<Vst::IComponent*>(object));
    if (instance->component_->initialize(context) != kResultOk) {
        error = "initialize failed";
        // With the pointer cleared the destructor returns early, so terminate is not called on a
        // component whose initialize failed.
        instance->component_ = nullptr;
        return nullptr;
    }
    // Each FUnknownPtr queries the component and is null if the interface is not offered. In that
    // case component_ stays set, so destroying the instance still terminates it.
    instance->processor_ = FUnknownPtr<Vst::IAudioProcessor>(instance->component_);
    instance->controller_ = FUnknownPtr<Vst::IEditController>(instance->component_);
    instance->units_ = FUnknownPtr<Vst::IUnitInfo>(instance->component_);
    if (!instance->processor_ || !instance->controller_ || !instance->units_) {
        error = "the component lacks IAudioProcessor, IEditController or IUnitInfo";
        return nullptr;
    }
    // Buses start inactive; hosts switch on those that ask for it.
    for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput}) {
        for (int32 i = 0, n = instance->component_->getBusCount(Vst::kAudio, direction); i < n; ++i) {
            Vst::BusInfo info{};
            if (instance->component_->getBusInfo(Vst::kAudio, direction, i, info) == kResultOk &&
                (info.flags & Vst::BusInfo::kDefaultActive))
                instance->component_->activateBus(Vst::kAudio, direction, i, true);
        }
    }
    return instance;
}

PluginInstance::~PluginInstance() {
    if (!component_) return;
    Stop();
    // Released after Stop, which needs processor_, and before terminate, so this object holds no
    // other interface when the component shuts down.
    units_ = nullptr;
    controller_ = nullptr;
    processor_ = nullptr;
    component_->terminate();
}

::testing::AssertionResult PluginInstance::Start(double sampleRate, int32 maxBlockSize, int32 symbolicSampleSize,
                                                 int32 processMode) {
    Vst::ProcessSetup setup{processMode, symbolicSampleSize, maxBlockSize, sampleRate};
    if (processor_->setupProcessing(setup) != kResultOk) return ::testing::AssertionFailure() << "setupProcessing";
    if (component_->setActive(true) != kResultOk) return ::testing::AssertionFailure() << "setActive(true)";
    // Set before setProcessing is tried, so Stop still deactivates the component if that call
    // fails.
    active_ = true;
    if (processor_->setProcessing(true) != kResultOk) return ::testing::AssertionFailure() << "setProcessing(true)";
    processing_ = true;
    return ::testing::AssertionSuccess();
}

void PluginInstance::Stop() {
    if (processing_) processor_->setProcessing(false);
    // Clearing the flags lets Stop run twice, as when a test stops the instance and the destructor
    // follows.
    processing_ = false;
    if (active_) component_->setActive(false);
    active_ = false;
}

tresult PluginInstance::ProcessChanges(std::initializer_list<std::pair<Vst::ParamID, double>> changes, int frames) {
    AudioBlock<float> block(frames);
    auto list = host::MakeHostObject<host::ParameterChanges>();
    for (const auto& [id, value] : changes) list->Add(id, 0, value);
    // ProcessData holds a plain pointer, so the local list has to live until process returns.
    block.data.inputParameterChanges = list;
    return processor_->process(block.data);
}

std::vector<uint8_t> PluginInstance::State() const {
    auto stream = host::MakeHostObject<host::MemoryStream>();
    if (component_->getState(stream) != kResultOk) return {};
    return stream->Bytes();
}

std::vector<double> PluginInstance::StoredValues() const {
    const std::vector<uint8_t> bytes = State();
    std::vector<double> values;
    // For a 44-byte state the values start at 0, 8, 16, 24 and 32. A shorter state gives fewer
    // values, and a failed getState gives none.
    for (std::size_t at = 0; at + sizeof(double) <= bytes.size() && values.size() < 5; at += sizeof(double)) {
        double value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        values.push_back(value);
    }
    return values;
}

}  // namespace cranzel::test
