#pragma once
// RunLoopHandler: the reference counting and interface query that every handler
// object handed to a host's Steinberg::Linux::IRunLoop needs. The host may keep its
// reference after unregistering, so handlers never point at anything that can die
// first without being told (see the Detach functions of the users).

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace cranzel::platform {

template <class Interface>
class RunLoopHandler : public Interface {
public:
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid)) {
            addRef();
            *obj = static_cast<Interface*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

protected:
    RunLoopHandler() = default;
    virtual ~RunLoopHandler() = default;

private:
    std::atomic<Steinberg::uint32> refs_{1};
};

}  // namespace cranzel::platform
