#pragma once
// A component handler that records what the plug-in tells the host: edit gestures,
// values, restart requests and group edits, in order. The render tool ignores the
// record; tests and the windowed host read it.

#include <mutex>
#include <vector>

#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "ref_counted.h"

namespace cranzel::host {

struct HandlerEvent {
    enum class Kind {
        kBeginEdit,
        kPerformEdit,
        kEndEdit,
        kRestart,
        kDirty,
        kRequestOpenEditor,
        kStartGroupEdit,
        kFinishGroupEdit
    };
    Kind kind;
    Steinberg::Vst::ParamID id = 0;
    double value = 0.0;  // the normalized value of a perform, the flags of a restart
};

class ComponentHandler final
    : public RefCounted<ComponentHandler, Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler2> {
public:
    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    Steinberg::tresult PLUGIN_API setDirty(Steinberg::TBool state) override;
    Steinberg::tresult PLUGIN_API requestOpenEditor(Steinberg::FIDString name) override;
    Steinberg::tresult PLUGIN_API startGroupEdit() override;
    Steinberg::tresult PLUGIN_API finishGroupEdit() override;

    // [any thread] A copy of everything recorded so far.
    std::vector<HandlerEvent> Events() const;
    void Clear();

private:
    void Record(HandlerEvent event);

    mutable std::mutex mutex_;
    std::vector<HandlerEvent> events_;
};

}  // namespace cranzel::host
