/*
 * Sums how far answers ran past the grace and turns the sum into a verdict. Answered records each
 * late answer and prunes old ones; WaitedWithin adds the question still open, and Judge and
 * Struggling compare.
 */
#include "responsiveness.h"

#include <algorithm>

namespace cranzel::webview {

void Responsiveness::Asked(int64_t now) {
    waiting_ = true;
    askedAt_ = now;
}

void Responsiveness::Answered(int64_t now) {
    if (!waiting_) return;
    waiting_ = false;
    if (now - askedAt_ > kGraceMs) lateAnswers_.push_back({now, now - askedAt_ - kGraceMs});
    while (!lateAnswers_.empty() && lateAnswers_.front().at <= now - kWindowMs) lateAnswers_.pop_front();
}

int64_t Responsiveness::WaitedWithin(int64_t now) const {
    int64_t waited = 0;
    for (const LateAnswer& late : lateAnswers_)
        if (late.at > now - kWindowMs) waited += late.beyond;
    if (waiting_) waited += std::max<int64_t>(0, now - askedAt_ - kGraceMs);
    return waited;
}

Responsiveness::Verdict Responsiveness::Judge(int64_t now) const {
    // Checked first: a 10000 ms wait adds only 9000 to the sum, short of kStarvedMs by itself.
    if (waiting_ && now - askedAt_ >= kHangLimitMs) return Verdict::kHung;
    return WaitedWithin(now) >= kStarvedMs ? Verdict::kStarving : Verdict::kAnswering;
}

bool Responsiveness::Struggling(int64_t now) const {
    return WaitedWithin(now) > 0 || (waiting_ && now - askedAt_ >= 2 * kGraceMs);
}

}  // namespace cranzel::webview
