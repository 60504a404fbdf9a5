/*
 * Turns each call the plug-in makes on its host handler into one HandlerEvent, appended to a list
 * under a mutex, so calls from several threads end up in a single order. The callbacks all go
 * through Record and answer kResultOk whatever the arguments, so the plug-in sees a host that
 * accepts everything. Readers take a copy with Events and empty the list with Clear.
 */
#include "component_handler.h"

namespace cranzel::host {
using Kind = HandlerEvent::Kind;

Steinberg::tresult PLUGIN_API ComponentHandler::beginEdit(Steinberg::Vst::ParamID id) {
    Record({Kind::kBeginEdit, id});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::performEdit(Steinberg::Vst::ParamID id,
                                                            Steinberg::Vst::ParamValue value) {
    Record({Kind::kPerformEdit, id, value});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::endEdit(Steinberg::Vst::ParamID id) {
    Record({Kind::kEndEdit, id});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::restartComponent(Steinberg::int32 flags) {
    // The flags travel in the event's double, which holds any 32-bit integer exactly.
    Record({Kind::kRestart, 0, static_cast<double>(flags)});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::setDirty(Steinberg::TBool state) {
    Record({Kind::kDirty, 0, state ? 1.0 : 0.0});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::requestOpenEditor(Steinberg::FIDString) {
    Record({Kind::kRequestOpenEditor});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::startGroupEdit() {
    Record({Kind::kStartGroupEdit});
    return Steinberg::kResultOk;
}
Steinberg::tresult PLUGIN_API ComponentHandler::finishGroupEdit() {
    Record({Kind::kFinishGroupEdit});
    return Steinberg::kResultOk;
}

std::vector<HandlerEvent> ComponentHandler::Events() const {
    // Copying under the lock lets the caller walk the result while the plug-in goes on recording.
    std::lock_guard lock(mutex_);
    return events_;
}

void ComponentHandler::Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
}

void ComponentHandler::Record(HandlerEvent event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
}

}  // namespace cranzel::host
