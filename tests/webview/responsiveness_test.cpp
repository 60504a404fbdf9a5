// The rule by which the helper ends a web process that no longer serves its pages:
// the helper's once-a-second question played against web processes whose pages keep
// them busy in different ways, each timeline in whole milliseconds.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "responsiveness.h"

namespace cranzel::webview {
namespace {

// A page's work: whether the process's thread is taken at a moment.
using Busy = std::function<bool(int64_t ms)>;

struct Outcome {
    Responsiveness::Verdict verdict = Responsiveness::Verdict::kAnswering;
    int64_t at = -1;  // when the process was ended; -1: never
};

// The helper's watch as it runs: each second, a question waiting is judged, else one
// is asked; a question is answered at the first moment the thread is free.
Outcome Watch(const Busy& busy, int64_t forMs) {
    Responsiveness watched;
    int64_t askedAt = -1;  // the question waiting, -1: none
    int64_t nextTick = 1000;
    for (int64_t now = 0; now <= forMs; ++now) {
        if (askedAt >= 0 && !busy(now)) {
            watched.Answered(now);
            askedAt = -1;
            if (const auto verdict = watched.Judge(now); verdict != Responsiveness::Verdict::kAnswering)
                return {verdict, now};
        }
        if (now < nextTick) continue;
        nextTick += 1000;
        if (watched.Waiting()) {
            if (const auto verdict = watched.Judge(now); verdict != Responsiveness::Verdict::kAnswering)
                return {verdict, now};
            continue;
        }
        watched.Asked(now);
        askedAt = now;
    }
    return {};
}

// Busy from `from` for `length`, then free for `pause`, again and again (never again
// when `pause` is negative).
Busy Bursts(int64_t from, int64_t length, int64_t pause) {
    return [=](int64_t ms) {
        if (ms < from) return false;
        if (pause < 0) return ms < from + length;
        return (ms - from) % (length + pause) < length;
    };
}

struct Case {
    const char* what;
    Busy busy;
    Responsiveness::Verdict verdict;
    int64_t earliest;  // ended within [earliest, latest] ms (kAnswering: never)
    int64_t latest;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class ResponsivenessRule : public ::testing::TestWithParam<Case> {};

TEST_P(ResponsivenessRule, EndsWhatStarvesThePagesAndSparesWhatWorksHard) {
    const Case& c = GetParam();
    const Outcome outcome = Watch(c.busy, 120000);
    EXPECT_EQ(outcome.verdict, c.verdict) << "at " << outcome.at << " ms";
    if (c.verdict == Responsiveness::Verdict::kAnswering) {
        EXPECT_EQ(outcome.at, -1);
    } else {
        EXPECT_GE(outcome.at, c.earliest);
        EXPECT_LE(outcome.at, c.latest);
    }
}

using enum Responsiveness::Verdict;
INSTANTIATE_TEST_SUITE_P(
    Timelines, ResponsivenessRule,
    ::testing::Values(Case{"idle", [](int64_t) { return false; }, kAnswering, 0, 0},
                      Case{"a loop for good from 5 s", Bursts(5000, 1 << 30, -1), kHung, 15000, 16000},
                      Case{"busy 15 s once", Bursts(5000, 15000, -1), kHung, 15000, 16000},
                      // The flood test's page: 5 s of posting without a break, once.
                      Case{"busy 5 s once", Bursts(5000, 5000, -1), kAnswering, 0, 0},
                      Case{"busy 5 s out of every 15", Bursts(5000, 5000, 10000), kAnswering, 0, 0},
                      Case{"a few seconds' work now and then", Bursts(5000, 3500, 25000), kAnswering, 0, 0},
                      Case{"busy 9.95 s, free 50 ms, again", Bursts(5000, 9950, 50), kStarving, 20000, 26000},
                      Case{"busy 9 s, free 50 ms, again", Bursts(5000, 9000, 50), kStarving, 20000, 26000},
                      Case{"busy 4 s, free 50 ms, again", Bursts(5000, 4000, 50), kStarving, 15000, 35000},
                      Case{"busy 3 s, free 50 ms, again", Bursts(5000, 3000, 50), kStarving, 15000, 60000}),
    [](const ::testing::TestParamInfo<Case>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });

TEST(Responsiveness, AWithdrawnQuestionIsNoLateAnswer) {
    Responsiveness watched;
    watched.Asked(0);
    EXPECT_TRUE(watched.Waiting());
    watched.Withdrawn();  // the process ended under it
    EXPECT_FALSE(watched.Waiting());
    EXPECT_EQ(watched.Judge(60000), Responsiveness::Verdict::kAnswering);
    EXPECT_FALSE(watched.Struggling(60000));
    watched.Answered(60000);  // nothing waits: nothing counted
    EXPECT_FALSE(watched.Struggling(60000));
}

TEST(Responsiveness, LateAnswersCountOnlyWithinTheWindow) {
    Responsiveness watched;
    // Two answers 8 s late: 14 s beyond the grace, a second short of starving.
    for (const int64_t asked : {0, 10000}) {
        watched.Asked(asked);
        watched.Answered(asked + 8000);
    }
    EXPECT_TRUE(watched.Struggling(18000));
    EXPECT_EQ(watched.Judge(18000), Responsiveness::Verdict::kAnswering);
    // A third while the first still counts, and the process is starving its pages.
    watched.Asked(19000);
    EXPECT_EQ(watched.Judge(21000), Responsiveness::Verdict::kStarving);
    watched.Answered(21000);
    // Later the first two no longer count.
    EXPECT_EQ(watched.Judge(60000), Responsiveness::Verdict::kAnswering);
    EXPECT_FALSE(watched.Struggling(60000));
}

}  // namespace
}  // namespace cranzel::webview
