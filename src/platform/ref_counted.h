#pragma once
// RefCounted: the reference counting and interface query of the objects this project
// hands across the VST 3 interfaces, on either side: the plug-in's handlers given to a
// host's run loop, and the tools' and tests' host objects given to a plug-in. Whoever
// receives such an object may keep it past the call that brought it, so it lives as
// long as any reference does.

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace cranzel::platform {

// Implements addRef/release and answers queryInterface for FUnknown and every one of
// `Interfaces`. Made with one reference, its maker's.
template <typename Derived, typename... Interfaces>
class RefCounted : public Interfaces... {
public:
    Steinberg::uint32 PLUGIN_API addRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }
    Steinberg::uint32 PLUGIN_API release() override {
        const Steinberg::uint32 left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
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

}  // namespace cranzel::platform
