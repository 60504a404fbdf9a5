#pragma once
// The plug-in class on the CLAP binding behind its checked entry layer, hosted by the
// host support's ClapInstance: the in-process host of this suite. The desktop's scale
// is 1 whatever display the tests run on, and what reaches the page is recorded.

#include <memory>
#include <string>

#include "binding_conformance.h"
#include "clap/plug_clap.h"
#include "clap/plugin_instance.h"
#include "clap_instance.h"

namespace cranzel::test {

class ClapTestPlugin final : public ConformancePlugin<IPlugCLAP> {
protected:
    float DesktopScaleFor(void*) override { return 1.0f; }
};

inline const clap_plugin_descriptor_t& TestDescriptor() {
    static const char* const features[] = {nullptr};
    static const clap_plugin_descriptor_t descriptor = {
        CLAP_VERSION_INIT, "test.cranzel", "CRANZEL", "", "", "", "", "1", "", features};
    return descriptor;
}

// [ui] A ClapInstance of ClapTestPlugin; fails the test when it cannot be had.
inline std::unique_ptr<host::ClapInstance> MakeTestInstance(host::ClapInstance::Options options = {}) {
    std::string error;
    auto instance = host::ClapInstance::Make(
        [](const clap_host_t* host) {
            return MakeClapPlugin(&TestDescriptor(), host, [] { return std::make_unique<ClapTestPlugin>(); });
        },
        std::move(options), error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

inline ClapTestPlugin& PluginOf(const host::ClapInstance& instance) {
    return static_cast<ClapTestPlugin&>(*ClapBindingOf(instance.Plugin()));
}

}  // namespace cranzel::test
