// Unloading the module, as hosts do after a scan or when the last effect of a module
// is gone: it must give back everything it took, and load again from scratch.
//
// A suite of its own because the other bundle suites keep the module mapped for the
// whole test process. The memory check needs LeakSanitizer (the ASan+UBSan build).

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <string>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include "host_application.h"
#include "vst3_module.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

const std::filesystem::path kBundle = CRANZEL_BUNDLE_DIR;

bool ModuleIsMapped() { return host::ModuleLibrary::IsLoaded(host::Vst3Module::LibraryPathOf(kBundle)); }

// Load, make an effect, process a block, release everything, unload.
void UseTheModuleOnce() {
    std::string error;
    auto module = host::Vst3Module::Load(kBundle, error);
    ASSERT_TRUE(module) << error;
    PClassInfo info{};
    ASSERT_EQ(module->Factory()->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(module->Factory()->createInstance(info.cid, Vst::IComponent::iid, &object), kResultOk);
    IPtr<Vst::IComponent> component = owned(static_cast<Vst::IComponent*>(object));
    auto context = host::MakeHostObject<host::HostApplication>("Cranzel Bundle Tests");
    ASSERT_EQ(component->initialize(context), kResultOk);
    FUnknownPtr<Vst::IAudioProcessor> processor(component);
    ASSERT_TRUE(processor);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, 64, 48000};
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    Vst::ProcessData data;
    data.numSamples = 64;
    EXPECT_EQ(processor->process(data), kResultOk);
    component->setActive(false);
    component->terminate();
}

// Under LeakSanitizer this fails while the module's timer registry keeps its heap
// block past the unmapping (src/platform/linux_timer.cpp: the registry is never
// destroyed, by design, so the storage of its list of running timers is lost with
// the module, 8 bytes per load).
TEST(ModuleUnload, GivesBackEverythingAndLoadsAgainFromScratch) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        UseTheModuleOnce();
        ASSERT_FALSE(ModuleIsMapped()) << "the last unload unmaps the module";
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the leak report above lists what the module kept";
#endif
}

}  // namespace
}  // namespace cranzel::test
