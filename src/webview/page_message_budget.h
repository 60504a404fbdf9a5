#pragma once
// PageMessageBudget: how much page message text a browser host takes in per time, so
// that a page flooding the plug-in with messages (a broken or hostile page) cannot
// keep the host's UI thread busy with them, nor grow anything: what is over the
// budget is dropped as it arrives, before it is converted or parsed, and nothing is
// queued.
//
// A token bucket over the messages' text length: kBurstUnits at once, refilled at
// kUnitsPerSecond. The page's own traffic (messages of a few hundred bytes, a few
// dozen a second while a control moves) stays far below it; a flood of the largest
// messages (kMaxPageMessageBytes, webview/json_limits.h) gets about sixteen through
// at once and sixteen a second after that, which costs the UI thread a few
// milliseconds a second. A small message gets through again a moment after a flood.

#include <cstddef>
#include <cstdint>

namespace cranzel::platform {

class PageMessageBudget {
public:
    static constexpr std::size_t kBurstUnits = std::size_t{1} << 20;
    static constexpr std::size_t kUnitsPerSecond = std::size_t{1} << 20;

    // [ui] Whether a message of `units` of text (code units of whatever form the
    // platform reads it in) arriving at `nowMs` (a monotonic clock in milliseconds)
    // fits the budget; a message that fits is charged to it.
    bool Admit(std::size_t units, uint64_t nowMs) noexcept;

private:
    std::size_t available_ = kBurstUnits;
    uint64_t refilledAtMs_ = 0;
    bool started_ = false;
};

}  // namespace cranzel::platform
