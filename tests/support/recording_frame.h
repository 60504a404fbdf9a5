#pragma once
// RecordingFrame: a host's IPlugFrame that records the resize requests of the views
// it holds; it can also answer the interfaces of one more object (on Linux: a run
// loop).

#include <vector>

#include "pluginterfaces/gui/iplugview.h"
#include "ref_counted.h"

namespace cranzel::test {

class RecordingFrame final : public host::RefCounted<RecordingFrame, Steinberg::IPlugFrame> {
public:
    explicit RecordingFrame(Steinberg::FUnknown* offered = nullptr) : offered_(offered) {}

    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* rect) override {
        resizes.push_back({view, *rect});
        return Steinberg::kResultOk;
    }
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
        const Steinberg::tresult own = RefCounted::queryInterface(iid, obj);
        if (own == Steinberg::kResultOk || !obj || !offered_) return own;
        return offered_->queryInterface(iid, obj);
    }

    struct Resize {
        Steinberg::IPlugView* view;
        Steinberg::ViewRect rect;
    };
    std::vector<Resize> resizes;

private:
    Steinberg::FUnknown* offered_;
};

}  // namespace cranzel::test
