#pragma once
// RunLoopHandler: the base of every handler object handed to a host's
// Steinberg::Linux::IRunLoop. The host may keep its reference after unregistering, so
// handlers are reference-counted (RefCounted) and never point at anything that can
// die first without being told (see the Detach functions of the users).

#include "platform/ref_counted.h"

namespace cranzel::platform {

template <class Interface>
class RunLoopHandler : public RefCounted<RunLoopHandler<Interface>, Interface> {
protected:
    RunLoopHandler() = default;
    // Virtual through RefCounted, whose last release destroys the derived handler;
    // nobody else may.
    ~RunLoopHandler() override = default;

private:
    friend class RefCounted<RunLoopHandler<Interface>, Interface>;
};

}  // namespace cranzel::platform
