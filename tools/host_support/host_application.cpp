/*
 * Answers what a plug-in asks of its host context: the name, and interfaces, which are looked up
 * on this object first and then on the offered one.
 */
#include "host_application.h"

#include <algorithm>

namespace cranzel::host {

Steinberg::tresult PLUGIN_API HostApplication::getName(Steinberg::Vst::String128 name) {
    if (!name) return Steinberg::kInvalidArgument;
    // String128 has 128 units, so a 200-byte name is cut to 127 and the terminator lands in the
    // last one.
    const std::size_t n = std::min<std::size_t>(name_.size(), 127);
    for (std::size_t i = 0; i < n; ++i)
        name[i] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(name_[i]));
    name[n] = 0;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API HostApplication::createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) {
    if (obj) *obj = nullptr;
    return Steinberg::kNotImplemented;
}

Steinberg::tresult PLUGIN_API HostApplication::queryInterface(const Steinberg::TUID iid, void** obj) {
    const Steinberg::tresult own = RefCounted::queryInterface(iid, obj);
    if (own == Steinberg::kResultOk || !obj || !offered_) return own;
    return offered_->queryInterface(iid, obj);
}

}  // namespace cranzel::host
