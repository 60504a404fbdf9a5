/*
 * Builds the JSON text that describes a delegate's parameters, one entry per parameter in index
 * order, so that "id" is also the index used to address it. Limits and defaults are rounded to six
 * decimals on the way in.
 */
#include "editor/param_description.h"

#include <nlohmann/json.hpp>

#include "platform/c_locale.h"
#include "framework/editor_delegate.h"

namespace cranzel {
namespace {

using nlohmann::json;

// "%f" and back in the C locale: at most six decimals, "." whatever the host set.
double SixDecimals(double value) noexcept {
    // "%f" of the largest double has 309 digits before the point.
    char text[400];
    // The longest result, a sign, 309 digits, the point, six decimals and the terminating zero,
    // takes 318 bytes. For example, 0.1234567 becomes "0.123457" and is read back as that number.
    FormatC(text, sizeof text, "%f", value);
    return ParseDoubleC(text, nullptr);
}

const char* KindName(ParamKind kind) noexcept {
    switch (kind) {
        case ParamKind::Bool: return "bool";
        case ParamKind::Int: return "int";
        case ParamKind::Enum: return "enum";
        case ParamKind::Float: return "float";
        case ParamKind::None: break;
    }
    return nullptr;
}

}  // namespace

std::string ParamDescriptionJson(const IEditorDelegate& delegate) {
    json params = json::array();
    for (int i = 0; i < delegate.NParams(); ++i) {
        const IParam& param = *delegate.GetParam(i);
        json entry = {
            {"id", i},
            {"name", param.Name()},
            {"min", SixDecimals(param.MinValue())},
            {"max", SixDecimals(param.MaxValue())},
            {"default", SixDecimals(param.DefaultValue())},
            {"display_type", param.GetShape().DisplayType()},
            {"rate", "control"},
        };
        // ParamKind::None yields a null name, and the entry then has no "type" member at all.
        if (const char* kind = KindName(param.Kind())) entry["type"] = kind;
        params.push_back(std::move(entry));
    }
    const json description = {{"id", "params"}, {"params", std::move(params)}};
    // Compact output on one line, with non-ASCII characters left as UTF-8. The replace handler
    // substitutes invalid UTF-8 in a name, where the default handler would throw.
    return description.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace cranzel
