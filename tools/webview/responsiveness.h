#pragma once
// Responsiveness: whether a web process still serves its pages, judged from how late
// it answers a trivial question the helper asks it about once a second.
//
// A web process runs every page it shows on one thread. A page caught in a loop
// keeps that thread for good: its question is never answered, and once one has waited
// kHangLimitMs the process is hung. A page that keeps the thread busy for seconds at a
// time with short breaks between (a loop that yields for a moment now and then) does
// the same to the other pages, though each question is answered in one of its breaks.
// So what every question waited beyond kGraceMs is added up (a question still waiting
// counts with what it has waited so far): kStarvedMs of it within the last kWindowMs,
// and the process is starving its pages - its thread was taken, a second or more at a
// time, for half of the last half minute.
//
// The limits are measured: in ordinary use - eight editors with a tone each, all
// closed and opened again at once, on a machine running 14 busy processes beside
// (load average 21) - every answer came within 49 ms (median 3 ms); the project's own
// flood test, whose page posts for 5 s without a break on purpose, leaves one answer
// 4.1 s late (3.1 s of the 15); a page busy 9 s out of every 9.05 gets answers 8.1
// to 8.9 s late and is ended at its second (about 18 s after it began: a page that
// loops for good is ended at 10 s), while one busy 5 s out of every 15, which leaves
// the others two thirds of the time, is spared.
//
// Times are milliseconds of a monotonic clock. Threads: [ui], the helper's main loop.

#include <cstdint>
#include <deque>

namespace cranzel::webview {

class Responsiveness {
public:
    static constexpr int64_t kHangLimitMs = 10000;
    static constexpr int64_t kGraceMs = 1000;
    static constexpr int64_t kWindowMs = 30000;
    static constexpr int64_t kStarvedMs = 15000;

    enum class Verdict { kAnswering, kHung, kStarving };

    // A question is asked at `now`; one still waiting is replaced.
    void Asked(int64_t now);
    // The question waiting is answered at `now`; nothing when none waits.
    void Answered(int64_t now);
    // The question waiting will never be answered (the process ended, or the question
    // was withdrawn); what was judged before stays.
    void Withdrawn() { waiting_ = false; }
    // Whether a question waits for its answer.
    bool Waiting() const { return waiting_; }
    // Whether the process, judged at `now`, is hung, starving its pages, or answering.
    Verdict Judge(int64_t now) const;
    // Whether a question waited beyond the grace within the window, or one waits
    // now for longer than two pings' period: a process worth ending rather than
    // keeping when nobody needs it.
    bool Struggling(int64_t now) const;

private:
    // What the questions of the window waited beyond the grace, the one waiting too.
    int64_t WaitedWithin(int64_t now) const;

    struct LateAnswer {
        int64_t at;      // when it came
        int64_t beyond;  // how long it waited beyond the grace
    };
    bool waiting_ = false;
    int64_t askedAt_ = 0;
    std::deque<LateAnswer> lateAnswers_;  // oldest first
};

}  // namespace cranzel::webview
