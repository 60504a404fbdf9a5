/*
 * Describes plug-in parameters to the host and converts their values, leaving the arithmetic and
 * the text to the wrapped IParam. The constructor fills `info` once; later conversions go straight
 * to the parameter and do not read that copy. The bypass switch has no IParam behind it and relies
 * on the SDK's string list instead.
 */
#include "vst3/vst3_parameter.h"

#include <string>

#include "pluginterfaces/base/fstrdefs.h"
#include "vst3/vst3_text.h"

namespace cranzel {
namespace Vst = Steinberg::Vst;

namespace {
// The label only says something when the value is shown as a number: a parameter
// whose current value has a text of its own ("off", "Saw") goes without.
bool ShowsTextForCurrentValue(const IParam& param) {
    // The value is truncated to a whole number before the lookup, so 2.7 is looked up as 2.
    const char* text = param.DisplayTextFor(static_cast<double>(static_cast<int>(param.GetValue())));
    return text && text[0] != '\0';
}
}  // namespace

IPlugVST3Parameter::IPlugVST3Parameter(const IParam& param, Vst::ParamID id, Vst::UnitID unitId) : param_(param) {
    info.id = id;
    vst3::WidenBytes(param.Name(), info.title);
    info.shortTitle[0] = 0;
    vst3::WidenBytes(ShowsTextForCurrentValue(param) ? "" : param.Label(), info.units);
    // Counts steps, not values: a range of 0 to 3 gives 3 steps for 4 values. A step count of 0
    // marks a continuous parameter.
    info.stepCount =
        param.Kind() == ParamKind::Float ? 0 : static_cast<Steinberg::int32>(param.MaxValue() - param.MinValue());
    info.defaultNormalizedValue = param.ToNormalized(param.DefaultValue());
    info.unitId = unitId;
    info.flags = param.CanAutomate() ? Vst::ParameterInfo::kCanAutomate : 0;
    if (param.Kind() == ParamKind::Enum) info.flags |= Vst::ParameterInfo::kIsList;
    valueNormalized = info.defaultNormalizedValue;
    precision = param.DisplayPrecision();
}

void IPlugVST3Parameter::toString(Vst::ParamValue normalized, Vst::String128 string) const {
    vst3::WidenBytes(param_.FormatDisplay(normalized).c_str(), string);
}

bool IPlugVST3Parameter::fromString(const Vst::TChar* string, Vst::ParamValue& normalized) const {
    // No length limit is set, so the terminator ends the text. A null string is parsed as empty
    // text, and so is one with an unpaired surrogate.
    const std::string text = string ? vst3::Utf16ToUtf8(string, static_cast<std::size_t>(-1)) : std::string();
    normalized = param_.ParseDisplay(text.c_str());
    return true;
}

Vst::ParamValue IPlugVST3Parameter::toPlain(Vst::ParamValue normalized) const {
    return param_.FromNormalized(normalized);
}

Vst::ParamValue IPlugVST3Parameter::toNormalized(Vst::ParamValue plain) const { return param_.ToNormalized(plain); }

IPlugVST3BypassParameter::IPlugVST3BypassParameter()
    : StringListParameter(
          STR16("Bypass"), kBypassParamId, nullptr,
          Vst::ParameterInfo::kCanAutomate | Vst::ParameterInfo::kIsList | Vst::ParameterInfo::kIsBypass) {
    // The order matters: normalized 0 picks the first entry and 1 the second.
    appendString(STR16("off"));
    appendString(STR16("on"));
}

void IPlugVST3BypassParameter::toString(Vst::ParamValue normalized, Vst::String128 string) const {
    // The list is indexed by the value: one outside [0, 1] (or NaN) would index past it.
    const Vst::ParamValue clamped = normalized > 1.0 ? 1.0 : (normalized >= 0.0 ? normalized : 0.0);
    // NaN fails both comparisons and becomes 0, "off"; 1.5 becomes 1, "on".
    StringListParameter::toString(clamped, string);
}

}  // namespace cranzel
