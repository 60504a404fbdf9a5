/*
 * Credits the time since the last refill, then charges the message if it fits whole; the first
 * call credits nothing, as the bucket begins full.
 */
#include "webview/page_message_budget.h"

#include <algorithm>

namespace cranzel::platform {

bool PageMessageBudget::Admit(std::size_t units, uint64_t nowMs) noexcept {
    if (!started_) {
        started_ = true;
        refilledAtMs_ = nowMs;
    } else if (nowMs > refilledAtMs_) {
        // A longer wait than a full refill takes adds nothing (and cannot overflow).
        constexpr uint64_t kFullRefillMs = uint64_t{kBurstUnits} * 1000 / kUnitsPerSecond;
        const uint64_t elapsedMs = std::min<uint64_t>(nowMs - refilledAtMs_, kFullRefillMs);
        // 1 ms earns 1048 units (1048576 / 1000, rounded down).
        const std::size_t refill = static_cast<std::size_t>(elapsedMs * kUnitsPerSecond / 1000);
        if (refill > 0) {
            available_ = std::min(kBurstUnits, available_ + refill);
            refilledAtMs_ = nowMs;
        }
    }
    // A refused message costs nothing, so a smaller one may still pass.
    if (units > available_) return false;
    available_ -= units;
    return true;
}

}  // namespace cranzel::platform
