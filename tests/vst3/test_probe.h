#pragma once
// ITestProbe: answered only by the objects of the test module, so that a test can
// look inside the loaded module through the one door a host has, queryInterface.

#include "pluginterfaces/base/funknown.h"

namespace cranzel::test {

class ITestProbe : public Steinberg::FUnknown {
public:
    // Plug-in objects alive in the module.
    virtual Steinberg::int32 PLUGIN_API liveInstances() = 0;
    // The module's path for the module-instance handle InitDll published, written as
    // UTF-8 into `buffer` (cut to fit); false when it does not fit.
    virtual Steinberg::TBool PLUGIN_API publishedModulePath(Steinberg::char8* buffer, Steinberg::int32 size) = 0;

    static const Steinberg::FUID iid;
};

DECLARE_CLASS_IID(ITestProbe, 0x7E57AB1E, 0x0C0A4E11, 0x9D3F2B6A, 0x5C1E8F04)

}  // namespace cranzel::test
