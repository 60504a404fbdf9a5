/*
 * Keeps one block's automation as queues in order of first use, each holding its points in order
 * of arrival. Add finds or creates a queue through addParameterData and appends to it with
 * addPoint; a reader walks the same lists by index through getParameterData and getPoint. Indices
 * stay valid until Clear drops the queues.
 */
#include "parameter_changes.h"

namespace cranzel::host {

Steinberg::tresult PLUGIN_API ParamValueQueue::getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                                        Steinberg::Vst::ParamValue& value) {
    if (index < 0 || index >= getPointCount()) return Steinberg::kInvalidArgument;
    sampleOffset = points_[static_cast<std::size_t>(index)].offset;
    value = points_[static_cast<std::size_t>(index)].value;
    return Steinberg::kResultOk;
}

Steinberg::tresult PLUGIN_API ParamValueQueue::addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                                        Steinberg::int32& index) {
    // Appended without sorting or merging: two points at one offset both stay, and the first point
    // gets index 0.
    index = getPointCount();
    points_.push_back({sampleOffset, value});
    return Steinberg::kResultOk;
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(Steinberg::int32 index) {
    if (index < 0 || index >= getParameterCount()) return nullptr;
    // A borrowed pointer: queues_ keeps its own reference, and none is added for the caller.
    return queues_[static_cast<std::size_t>(index)].get();
}

Steinberg::Vst::IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const Steinberg::Vst::ParamID& id,
                                                                                Steinberg::int32& index) {
    // The search keeps a single queue per id, so a repeated id returns the existing index.
    for (std::size_t i = 0; i < queues_.size(); ++i) {
        if (queues_[i]->getParameterId() == id) {
            index = static_cast<Steinberg::int32>(i);
            return queues_[i].get();
        }
    }
    index = getParameterCount();
    queues_.push_back(MakeHostObject<ParamValueQueue>(id));
    return queues_.back().get();
}

void ParameterChanges::Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double normalized) {
    Steinberg::int32 index = 0;
    addParameterData(id, index)->addPoint(sampleOffset, normalized, index);
}

}  // namespace cranzel::host
