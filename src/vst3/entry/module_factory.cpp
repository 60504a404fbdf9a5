// GetPluginFactory: the module's one factory, with the plug-in's one class.
//
// The factory exists while the host holds a reference to it: the first call creates
// and registers it, later calls add a reference, the last release destroys it, and
// a call after that starts over with a new factory.

#include <atomic>
#include <mutex>
#include <new>

#include "vst3/cranzel_class_info.h"
#include "vst3/entry/create_instance.h"
#include "vst3/plugin_factory.h"

namespace cranzel::entry {
namespace {

class ModuleFactory;

// Used as hosts use GetPluginFactory: before they create instances, from one thread.
std::atomic<ModuleFactory*> gFactory{nullptr};

class ModuleFactory final : public CPluginFactory {
public:
    using CPluginFactory::CPluginFactory;

private:
    ~ModuleFactory() override {
        ModuleFactory* self = this;
        gFactory.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
    }
};

const Steinberg::PFactoryInfo& FactoryDescription() {
    static const Steinberg::PFactoryInfo info(class_info::kFactoryVendor, class_info::kFactoryUrl,
                                              class_info::kFactoryEmail, class_info::kFactoryFlags);
    return info;
}

// Built on the first GetPluginFactory and kept for the life of the module.
const Steinberg::PClassInfo2& ClassDescription() {
    static const Steinberg::PClassInfo2 info(class_info::kClassId, class_info::kCardinality, class_info::kCategory,
                                             class_info::kClassName, class_info::kClassFlags,
                                             class_info::kSubCategories, class_info::kClassVendor, class_info::kVersion,
                                             class_info::kSdkVersion);
    return info;
}

// Hosts may create instances from several threads; constructions run one at a time.
std::mutex& CreateInstanceLock() {
    static std::mutex lock;
    return lock;
}

Steinberg::FUnknown* CreateInstanceSerialised(void* context) {
    std::lock_guard<std::mutex> guard(CreateInstanceLock());
    return CreateCranzelInstance(context);
}

}  // namespace
}  // namespace cranzel::entry

// [ui] Each call hands the caller one reference.
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
    using namespace cranzel::entry;
    if (ModuleFactory* existing = gFactory.load(std::memory_order_acquire)) {
        existing->addRef();
        return existing;
    }
    auto* factory = new (std::nothrow) ModuleFactory(FactoryDescription());
    if (factory == nullptr) return nullptr;
    factory->registerClass(&ClassDescription(), CreateInstanceSerialised, nullptr);
    gFactory.store(factory, std::memory_order_release);
    return factory;
}
