#pragma once
// Reference counting for the host-side objects handed to a plug-in.
//
// A plug-in may keep a host object (its context, a component handler) past the
// call that received it, so every such object is reference-counted (RefCounted, the
// project's one way of counting, shared with the plug-in's own handlers). The owner
// creates it with MakeHostObject and holds an IPtr like any other holder.

#include <utility>

#include "platform/ref_counted.h"
#include "pluginterfaces/base/smartpointer.h"

namespace cranzel::host {

using platform::RefCounted;

// Creates a host object; the returned pointer owns the one initial reference.
template <typename T, typename... Args>
Steinberg::IPtr<T> MakeHostObject(Args&&... args) {
    return Steinberg::owned(new T(std::forward<Args>(args)...));
}

}  // namespace cranzel::host
