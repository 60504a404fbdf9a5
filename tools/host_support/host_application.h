#pragma once
// The host context handed to IPluginBase::initialize: IHostApplication with the
// host's name, and optionally the UI run loop (some Linux hosts offer it here too,
// besides the IPlugFrame of an editor view).

#include <string>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include "ref_counted.h"

namespace cranzel::host {

class HostApplication final : public RefCounted<HostApplication, Steinberg::Vst::IHostApplication> {
public:
    explicit HostApplication(std::string name, Steinberg::Linux::IRunLoop* runLoop = nullptr)
        : name_(std::move(name)), runLoop_(runLoop) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // The host creates no objects for plug-ins (no IMessage, no IAttributeList).
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    std::string name_;
    Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop_;
};

}  // namespace cranzel::host
