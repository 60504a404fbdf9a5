#pragma once
// The host context handed to IPluginBase::initialize: IHostApplication with the
// host's name, and optionally the interfaces of one more object (some Linux hosts
// offer their UI run loop here too, besides the IPlugFrame of an editor view).

#include <string>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include "ref_counted.h"

namespace cranzel::host {

class HostApplication final : public RefCounted<HostApplication, Steinberg::Vst::IHostApplication> {
public:
    // `offered`, when not null, answers the interfaces the context itself does not
    // have (on Linux: a run loop).
    explicit HostApplication(std::string name, Steinberg::FUnknown* offered = nullptr)
        : name_(std::move(name)), offered_(offered) {}

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    // The host creates no objects for plug-ins (no IMessage, no IAttributeList).
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;

private:
    std::string name_;
    Steinberg::IPtr<Steinberg::FUnknown> offered_;
};

}  // namespace cranzel::host
