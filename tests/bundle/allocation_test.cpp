// The audio thread's promise, kept by the loaded module: once running, process takes
// no memory from the heap, whatever the host sends (parameter changes, bypass, mono
// input, short and full blocks, flushes without audio).
//
// The test executable replaces the global operator new with a per-thread counter
// (tests/support), and the module's calls to operator new bind to it when the module
// is loaded, so the module's own allocations are counted; the first test proves that,
// so that a zero while processing means something.

#include <gtest/gtest.h>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include "alloc_counter.h"
#include "audio_block.h"
#include "bundle_test.h"
#include "paired_run.h"
#include "parameter_changes.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

constexpr Vst::ParamID kBypassId = 65536;

class Allocation : public BundleTest {};

TEST_F(Allocation, TheCounterSeesTheModulesOwnAllocations) {
    void* object = nullptr;
    std::size_t counted = 0;
    {
        AllocationScope scope;
        ASSERT_EQ(Factory().createInstance(kCranzelClassId, Vst::IComponent::iid, &object), kResultOk);
        counted = scope.Count();
    }
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    EXPECT_GT(counted, 0u) << "constructing the effect inside the module allocates";

    AllocationScope scope;
    ASSERT_EQ(component->initialize(HostContext()), kResultOk);
    EXPECT_GT(scope.Count(), 0u) << "so does building its buses and parameters";
    component->terminate();
}

// Every kind of block a host sends, prepared before the measurement.
template <typename T>
void ProcessesWithoutAllocating(Steinberg::IPluginFactory& factory, FUnknown* context) {
    std::string error;
    auto instance = PluginInstance::Create(factory, context, error);
    ASSERT_TRUE(instance) << error;
    ASSERT_TRUE(instance->Start(48000, 512, AudioBlock<T>::kSampleSize));

    AudioBlock<T> stereo(512);
    AudioBlock<T> mono({1}, {2}, 512);
    const auto signal = TestSignal<T>(2, 512, 31);
    for (int c = 0; c < 2; ++c) std::copy(signal[c].begin(), signal[c].end(), stereo.In(0, c).begin());
    std::copy(signal[0].begin(), signal[0].end(), mono.In(0, 0).begin());
    auto automation = host::MakeHostObject<host::ParameterChanges>();
    for (Vst::ParamID id = 0; id < 5; ++id) {
        automation->Add(id, 0, 0.2);
        automation->Add(id, 300, 0.7);
    }
    auto bypassOn = host::MakeHostObject<host::ParameterChanges>();
    bypassOn->Add(kBypassId, 0, 1.0);
    auto bypassOff = host::MakeHostObject<host::ParameterChanges>();
    bypassOff->Add(kBypassId, 0, 0.0);
    Vst::ProcessData flush;
    flush.symbolicSampleSize = AudioBlock<T>::kSampleSize;
    flush.inputParameterChanges = automation;

    auto& processor = instance->Processor();
    const auto everyKindOfBlock = [&] {
        for (int frames : {512, 1, 333}) {
            stereo.data.numSamples = frames;
            stereo.data.inputParameterChanges = frames == 333 ? automation.get() : nullptr;
            processor.process(stereo.data);
        }
        stereo.data.numSamples = 512;
        stereo.data.inputParameterChanges = bypassOn;
        processor.process(stereo.data);
        stereo.data.inputParameterChanges = bypassOff;
        processor.process(stereo.data);
        processor.process(mono.data);
        processor.process(flush);
    };
    everyKindOfBlock();  // warm-up: anything lazily made is made now

    AllocationScope scope;
    for (int round = 0; round < 20; ++round) everyKindOfBlock();
    EXPECT_EQ(scope.Count(), 0u);
}

TEST_F(Allocation, ProcessAllocatesNothingWithSamplesOf32Bits) {
    ProcessesWithoutAllocating<float>(Factory(), HostContext());
}

TEST_F(Allocation, ProcessAllocatesNothingWithSamplesOf64Bits) {
    ProcessesWithoutAllocating<double>(Factory(), HostContext());
}

}  // namespace
}  // namespace cranzel::test
