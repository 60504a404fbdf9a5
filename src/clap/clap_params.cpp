// The parameters as a CLAP host sees them: the plug-in's five in index order (ID =
// index, plain values in their own units, automatable), then the bypass, a stepped
// 0/1 parameter the host may merge with its own bypass switch. Texts are the
// framework's display texts with the parameter's unit.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>

#include "clap/clap_param_ids.h"
#include "clap/plug_clap.h"

namespace cranzel {
namespace {

constexpr const char* kBypassName = "Bypass";
constexpr const char* kBypassTexts[] = {"off", "on"};

// `text` into the host's buffer, cut to fit; false when not even the end fits.
bool CopyOut(const std::string& text, char* buffer, uint32_t capacity) noexcept {
    if (!buffer || capacity == 0) return false;
    const std::size_t length = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return true;
}

template <std::size_t N>
void CopyField(char (&field)[N], const char* text) noexcept {
    std::memset(field, 0, N);
    if (text) std::strncpy(field, text, N - 1);
}

}  // namespace

uint32_t IPlugCLAP::ParamCount() const noexcept { return static_cast<uint32_t>(NParams()) + 1; }

bool IPlugCLAP::ParamInfo(uint32_t index, clap_param_info_t& info) const noexcept {
    info = clap_param_info_t{};
    if (index == static_cast<uint32_t>(NParams())) {
        info.id = kClapBypassParamId;
        info.flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE;
        CopyField(info.name, kBypassName);
        info.min_value = 0.0;
        info.max_value = 1.0;
        info.default_value = 0.0;
        return true;
    }
    if (index > static_cast<uint32_t>(NParams())) return false;
    const IParam& param = *GetParam(static_cast<int>(index));
    info.id = index;
    info.flags = param.CanAutomate() ? CLAP_PARAM_IS_AUTOMATABLE : 0;
    if (param.Kind() != ParamKind::Float) info.flags |= CLAP_PARAM_IS_STEPPED;
    CopyField(info.name, param.Name());
    CopyField(info.module, param.Group());
    info.min_value = param.MinValue();
    info.max_value = param.MaxValue();
    info.default_value = param.DefaultValue();
    return true;
}

bool IPlugCLAP::ParamValue(clap_id id, double& value) const noexcept {
    if (id == kClapBypassParamId) {
        value = Bypassed() ? 1.0 : 0.0;
        return true;
    }
    if (id >= static_cast<clap_id>(NParams())) return false;
    value = GetParam(static_cast<int>(id))->GetValue();
    return true;
}

bool IPlugCLAP::ValueToText(clap_id id, double value, char* text, uint32_t capacity) const {
    if (std::isnan(value)) return false;
    if (id == kClapBypassParamId) return CopyOut(kBypassTexts[value >= 1.0 ? 1 : 0], text, capacity);
    if (id >= static_cast<clap_id>(NParams())) return false;
    const IParam& param = *GetParam(static_cast<int>(id));
    const double normalized = param.ToNormalized(value);
    std::string shown = param.FormatDisplay(normalized);
    // The unit only says something after a number: a value with a text of its own
    // ("off", "Saw") goes without, as the VST 3 binding's units do.
    const char* own = param.DisplayTextFor(param.FromNormalized(normalized));
    if (param.Label()[0] != '\0' && !(own && own[0])) shown += std::string(" ") + param.Label();
    return CopyOut(shown, text, capacity);
}

bool IPlugCLAP::TextToValue(clap_id id, const char* text, double& value) const {
    if (!text) return false;
    if (id == kClapBypassParamId) {
        for (int state = 0; state < 2; ++state)
            if (std::strcmp(text, kBypassTexts[state]) == 0 || (text[0] == '0' + state && text[1] == '\0')) {
                value = state;
                return true;
            }
        return false;
    }
    if (id >= static_cast<clap_id>(NParams())) return false;
    const IParam& param = *GetParam(static_cast<int>(id));
    const std::optional<double> normalized = param.ParseDisplayIfValue(text);
    if (!normalized) return false;
    value = param.FromNormalized(*normalized);
    return true;
}

}  // namespace cranzel
