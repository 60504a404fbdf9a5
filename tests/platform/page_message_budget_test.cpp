// The budget that keeps a page's message flood off the UI thread: the largest
// messages get through in a burst and then at the refill rate; small ones soon again.

#include <gtest/gtest.h>

#include <cstdint>

#include "webview/json_limits.h"
#include "webview/page_message_budget.h"

namespace cranzel::test {
namespace {

using platform::PageMessageBudget;

// How many of `count` messages of `units`, arriving every `everyMs` from `startMs`, are taken.
int Admitted(PageMessageBudget& budget, std::size_t units, int count, uint64_t startMs, uint64_t everyMs) {
    int admitted = 0;
    for (int i = 0; i < count; ++i) admitted += budget.Admit(units, startMs + static_cast<uint64_t>(i) * everyMs);
    return admitted;
}

TEST(PageMessageBudget, AFloodOfTheLargestMessagesGetsABurstThenTheRefillRate) {
    constexpr std::size_t kLargest = kMaxPageMessageBytes;
    constexpr int kPerBurst = static_cast<int>(PageMessageBudget::kBurstUnits / kLargest);
    PageMessageBudget budget;
    // A thousand at once: the burst only.
    EXPECT_EQ(Admitted(budget, kLargest, 1000, 5000, 0), kPerBurst);
    // Then one a millisecond for ten seconds: the refill rate.
    const int later = Admitted(budget, kLargest, 10000, 5001, 1);
    const int refilled = static_cast<int>(10 * PageMessageBudget::kUnitsPerSecond / kLargest);
    EXPECT_GE(later, refilled - 1);
    EXPECT_LE(later, refilled + 1);
    // A small message gets through a moment after the flood, and the page's own
    // traffic (a message of a few hundred units every 10 ms) never meets the budget.
    EXPECT_TRUE(budget.Admit(300, 15002));
    EXPECT_EQ(Admitted(budget, 300, 6000, 16000, 10), 6000);
}

TEST(PageMessageBudget, AWaitNeverBuysMoreThanTheBurstAndTheClockMayStandStill) {
    PageMessageBudget budget;
    EXPECT_TRUE(budget.Admit(PageMessageBudget::kBurstUnits, 0));
    EXPECT_FALSE(budget.Admit(1, 0));
    EXPECT_FALSE(budget.Admit(1, 0)) << "no time, no refill";
    EXPECT_FALSE(budget.Admit(PageMessageBudget::kBurstUnits + 1, UINT64_MAX / 2));
    EXPECT_TRUE(budget.Admit(PageMessageBudget::kBurstUnits, UINT64_MAX / 2));
    EXPECT_FALSE(budget.Admit(1, UINT64_MAX / 4)) << "a clock going back refills nothing";
}

}  // namespace
}  // namespace cranzel::test
