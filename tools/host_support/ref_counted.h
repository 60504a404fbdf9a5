#pragma once
// Reference counting for the host-side objects handed to a plug-in.
//
// A plug-in may keep a host object (its context, a component handler) past the
// call that received it, so every such object is reference-counted. The owner
// creates it with MakeHostObject and holds an IPtr like any other holder.

#include <atomic>
#include <cstring>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/smartpointer.h"

namespace cranzel::host {

// Implements addRef/release; the derived class answers queryInterface through
// QueryInterfaces<...>, listing the interfaces it implements.
template <typename Derived, typename... Interfaces>
class RefCounted : public Interfaces... {
public:
    Steinberg::uint32 PLUGIN_API addRef() override { return ++refs_; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 left = --refs_;
        if (left == 0) delete static_cast<Derived*>(this);
        return left;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        if (!obj) return Steinberg::kInvalidArgument;
        if (Query<Interfaces...>(iid, obj)) return Steinberg::kResultOk;
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid)) {
            *obj = static_cast<Steinberg::FUnknown*>(static_cast<First<Interfaces...>*>(this));
            addRef();
            return Steinberg::kResultOk;
        }
        *obj = nullptr;
        return Steinberg::kNoInterface;
    }

protected:
    RefCounted() = default;
    virtual ~RefCounted() = default;

private:
    template <typename T, typename...>
    struct FirstOf {
        using type = T;
    };
    template <typename... Ts>
    using First = typename FirstOf<Ts...>::type;

    template <typename I, typename... Rest>
    bool Query(const Steinberg::TUID iid, void** obj) {
        if (Steinberg::FUnknownPrivate::iidEqual(iid, I::iid)) {
            *obj = static_cast<I*>(this);
            addRef();
            return true;
        }
        if constexpr (sizeof...(Rest) > 0) return Query<Rest...>(iid, obj);
        return false;
    }

    std::atomic<Steinberg::uint32> refs_{1};
};

// Creates a host object; the returned pointer owns the one initial reference.
template <typename T, typename... Args>
Steinberg::IPtr<T> MakeHostObject(Args&&... args) {
    return Steinberg::owned(new T(std::forward<Args>(args)...));
}

}  // namespace cranzel::host
