#pragma once
// A host context for tests: answers IHostApplication and counts the references the
// plug-in takes, so that a test sees whether the plug-in kept or dropped it.

#include <atomic>

#include "pluginterfaces/vst/ivsthostapplication.h"

namespace cranzel::test {

class TestHostContext final : public Steinberg::Vst::IHostApplication {
public:
    // References beyond the test's own.
    Steinberg::uint32 ExtraReferences() const { return references_.load() - 1; }

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override {
        const char16_t text[] = u"Test Host";
        for (std::size_t i = 0; i < sizeof(text) / sizeof(text[0]); ++i)
            name[i] = static_cast<Steinberg::Vst::TChar>(text[i]);
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override {
        *obj = nullptr;
        return Steinberg::kResultFalse;
    }

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        QUERY_INTERFACE(iid, obj, Steinberg::FUnknown::iid, Steinberg::Vst::IHostApplication)
        QUERY_INTERFACE(iid, obj, Steinberg::Vst::IHostApplication::iid, Steinberg::Vst::IHostApplication)
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    // The test owns the object on its stack; counting is all reference counting does.
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references_; }
    Steinberg::uint32 PLUGIN_API release() override { return --references_; }

private:
    std::atomic<Steinberg::uint32> references_{1};
};

}  // namespace cranzel::test
