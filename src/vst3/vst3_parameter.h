#pragma once
// The parameters the host sees.
//
// IPlugVST3Parameter wraps one plug-in parameter: its info (title, units, steps,
// default, flags, unit) is fixed at construction, and every conversion between
// normalized values, plain values and text is the plug-in parameter's own, so the
// host shows exactly what the editor shows.
//
// IPlugVST3BypassParameter is the host's bypass switch, a two-entry list "off"/"on".
// Its value reaches the processor through the parameter changes of process.

#include "framework/param.h"
#include "public.sdk/source/vst/vstparameters.h"
#include "vst3/param_ids.h"

namespace cranzel {

class IPlugVST3Parameter : public Steinberg::Vst::Parameter {
public:
    // [ui] `param` must outlive this object (the plug-in owns both; this one goes first).
    IPlugVST3Parameter(const IParam& param, Steinberg::Vst::ParamID id, Steinberg::Vst::UnitID unitId);

    // [ui] The plug-in parameter's display text for the value, widened.
    void toString(Steinberg::Vst::ParamValue normalized, Steinberg::Vst::String128 string) const override;
    // [ui] A display text of the parameter, or a number in its unit; always succeeds.
    bool fromString(const Steinberg::Vst::TChar* string, Steinberg::Vst::ParamValue& normalized) const override;
    // [any thread]
    Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue normalized) const override;
    Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plain) const override;

    OBJ_METHODS(IPlugVST3Parameter, Steinberg::Vst::Parameter)

private:
    const IParam& param_;
};

class IPlugVST3BypassParameter : public Steinberg::Vst::StringListParameter {
public:
    // [ui]
    IPlugVST3BypassParameter();

    // [ui] Values outside [0, 1] show the nearer entry instead of reaching past the list.
    void toString(Steinberg::Vst::ParamValue normalized, Steinberg::Vst::String128 string) const override;

    OBJ_METHODS(IPlugVST3BypassParameter, Steinberg::Vst::StringListParameter)
};

}  // namespace cranzel
