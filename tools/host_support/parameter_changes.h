#pragma once
// The parameter changes a host delivers with one processing block: one queue per
// changed parameter, each a list of (sample offset, normalized value) points.
// The host fills them before process and clears them after.

#include <vector>

#include "pluginterfaces/vst/ivstparameterchanges.h"

#include "ref_counted.h"

namespace cranzel::host {

class ParamValueQueue final : public RefCounted<ParamValueQueue, Steinberg::Vst::IParamValueQueue> {
public:
    explicit ParamValueQueue(Steinberg::Vst::ParamID id) : id_(id) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id_; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points_.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };
    Steinberg::Vst::ParamID id_;
    std::vector<Point> points_;
};

class ParameterChanges final : public RefCounted<ParameterChanges, Steinberg::Vst::IParameterChanges> {
public:
    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues_.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

    // [audio, before process] One point for `id`, added to its queue (created on first use).
    void Add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, double normalized);
    void Clear() { queues_.clear(); }

private:
    std::vector<Steinberg::IPtr<ParamValueQueue>> queues_;
};

}  // namespace cranzel::host
