#pragma once
// CountedRunLoop: the FUnknown side of a run loop that its maker owns. Hosts and
// timers take references to it, but it is never deleted through them: they are only
// counted, so that tests can check that nobody holds the loop after teardown.

#include <atomic>

#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::platform {

class CountedRunLoop : public Steinberg::Linux::IRunLoop {
public:
    // FUnknown [any thread].
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) final {
        if (!obj) return Steinberg::kInvalidArgument;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::Linux::IRunLoop_iid) ||
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown_iid)) {
            addRef();
            *obj = static_cast<Steinberg::Linux::IRunLoop*>(this);
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }
    Steinberg::uint32 PLUGIN_API addRef() final { return ++references_ + 1; }
    Steinberg::uint32 PLUGIN_API release() final { return --references_ + 1; }
    // [any thread] References taken beyond the owner's.
    Steinberg::uint32 ReferenceCount() const { return references_.load(); }

protected:
    CountedRunLoop() = default;
    ~CountedRunLoop() = default;

private:
    std::atomic<Steinberg::uint32> references_{0};
};

}  // namespace cranzel::platform
