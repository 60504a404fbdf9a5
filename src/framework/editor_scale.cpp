#include "framework/editor_scale.h"

#include <cmath>
#include <limits>

namespace cranzel {
namespace {

constexpr int kSettleSteps = 4;

int32_t ToInt32(float value) noexcept {
    if (std::isnan(value)) return 0;
    if (value <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (value >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

}  // namespace

bool UsableScale(float scale) noexcept { return std::isfinite(scale) && scale > 0.0f; }

int32_t ScaledLength(int32_t logical, float scale) noexcept {
    if (!UsableScale(scale)) scale = 1.0f;
    if (scale == 1.0f) return logical;
    return ToInt32(std::ceil(static_cast<float>(logical) * scale));
}

int32_t LogicalLength(int32_t physical, float scale) noexcept {
    if (!UsableScale(scale)) scale = 1.0f;
    if (scale == 1.0f) return physical;
    int32_t logical = ToInt32(std::floor(static_cast<float>(physical) / scale));
    if (physical < 0) return logical;
    // The quotient is off by one where the product's rounding falls the other way;
    // settle on the largest length that fits. A few steps suffice: beyond 2^24 the
    // products are no longer exact anyway, and sizes that large are clamped later.
    for (int step = 0; step < kSettleSteps && logical > 0 && ScaledLength(logical, scale) > physical; ++step) --logical;
    for (int step = 0; step < kSettleSteps && logical < std::numeric_limits<int32_t>::max() &&
                       ScaledLength(logical + 1, scale) <= physical;
         ++step)
        ++logical;
    return logical;
}

bool ContentScale::SetHostFactor(float factor) noexcept {
    if (!UsableScale(factor)) return false;
    const float before = Value();
    hostFactor_ = factor;
    return Value() != before;
}

bool ContentScale::SetDesktop(float scale) noexcept {
    if (!UsableScale(scale)) return false;
    const float before = Value();
    desktop_ = scale;
    return Value() != before;
}

}  // namespace cranzel
