// The create hook of the test module: instances of TestEffect that also answer
// ITestProbe. The rest of the module is the plug-in's own entry code.

#include <cstring>
#include <new>
#include <string>

#include "platform/module_path.h"
#include "test_effect.h"
#include "test_probe.h"
#include "vst3/entry/create_instance.h"

namespace cranzel::test {

DEF_CLASS_IID(ITestProbe)

namespace {

// Both bases bring their own FUnknown, so this class overrides its three methods once for both.
// Counting goes to TestEffect, which keeps a reference taken through ITestProbe in the same count
// as the others.
class ProbedEffect final : public TestEffect, public ITestProbe {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        // The check must come first, since the macro below writes through obj.
        if (obj == nullptr) return Steinberg::kInvalidArgument;
        QUERY_INTERFACE(iid, obj, ITestProbe::iid, ITestProbe)
        return TestEffect::queryInterface(iid, obj);
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return TestEffect::addRef(); }
    Steinberg::uint32 PLUGIN_API release() override { return TestEffect::release(); }

    Steinberg::int32 PLUGIN_API liveInstances() override { return LiveInstances(); }
    Steinberg::TBool PLUGIN_API publishedModulePath(Steinberg::char8* buffer, Steinberg::int32 size) override {
        const std::string path = platform::ModulePath(platform::PublishedModuleInstance());
        // Equality is refused too, because the terminator needs a byte: a 10-byte path requires a
        // size of 11.
        if (buffer == nullptr || size <= 0 || path.size() >= static_cast<std::size_t>(size)) return false;
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return true;
    }
};

}  // namespace
}  // namespace cranzel::test

namespace cranzel {

Steinberg::FUnknown* CreateCranzelInstance(void*) {
    auto* effect = new (std::nothrow) test::ProbedEffect;
    // A direct conversion to FUnknown would be ambiguous with several interface bases, so the cast
    // names one path. A failed allocation returns null.
    return effect != nullptr ? static_cast<Steinberg::Vst::IAudioProcessor*>(effect) : nullptr;
}

}  // namespace cranzel
