/*
 * Brings an editor back after its connection to the helper was lost, driven by timers on the
 * host's run loop. Lost records the connection and Confirm looks repeatedly whether the helper
 * process has really ended; if so, Revive shows the notice and Try asks for a new connection until
 * one comes or the attempts are given up. `phase_` decides what a timer tick does. The run loop
 * calls small handler objects that point back here and are detached before they are unregistered,
 * so a late call finds nothing to do.
 */
#include "webview/linux_helper_revival.h"

#include <algorithm>
#include <utility>

#include "platform/linux_run_loop_handler.h"

namespace cranzel::platform {

// The notice's X events, while the revival is there.
class HelperRevival::NoticeEvents final : public RunLoopHandler<Steinberg::Linux::IEventHandler> {
public:
    explicit NoticeEvents(HelperRevival* revival) : revival_(revival) {}
    void Detach() { revival_ = nullptr; }
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        if (revival_) revival_->OnNoticeEvents();
    }

private:
    HelperRevival* revival_;
};

// The next look at the lost helper, or the next request for a new one.
class HelperRevival::Timer final : public RunLoopHandler<Steinberg::Linux::ITimerHandler> {
public:
    explicit Timer(HelperRevival* revival) : revival_(revival) {}
    void Detach() { revival_ = nullptr; }
    void PLUGIN_API onTimer() override {
        if (revival_) revival_->OnTimer();
    }

private:
    HelperRevival* revival_;
};

HelperRevival::HelperRevival(Steinberg::IPtr<Steinberg::Linux::IRunLoop> runLoop, unsigned long parent,
                             const NoticeArea& area, std::string program, Connected connected)
    : runLoop_(std::move(runLoop)),
      parent_(parent),
      area_(area),
      program_(std::move(program)),
      connected_(std::move(connected)) {}

HelperRevival::~HelperRevival() {
    // Both handlers hold a plain pointer to this object, so they are detached before it goes. The
    // notice is hidden last, since that closes the descriptor the run loop was watching.
    StopTimer();
    StopWatchingNotice();
    notice_.Hide();
}

void HelperRevival::Lost(const EditorConnection& lost) {
    if (phase_ == Phase::kGivenUp) return;
    lost_ = lost;
    lostAt_ = std::chrono::steady_clock::now();
    // A loss during a revival keeps the phase, so the notice already shown stays and Revive does
    // not put it up again.
    if (phase_ != Phase::kReviving) phase_ = Phase::kConfirming;
    Confirm();
}

void HelperRevival::Confirm() {
    if (HelperEnded(lost_)) {
        Revive();
        return;
    }
    // The connection can break a moment before the process is seen to have ended, so a helper
    // still running is looked at again every `kLossCheck` until `kLossProof` has passed since the
    // loss.
    if (std::chrono::steady_clock::now() - lostAt_ < kLossProof) {
        Schedule(kLossCheck);
        return;
    }
    // The helper lives on: it hung up on this editor (its window went). An editor
    // that was coming back keeps its notice: the new helper could not show it.
    if (phase_ == Phase::kConfirming) phase_ = Phase::kIdle;
}

void HelperRevival::Revive() {
    if (phase_ != Phase::kReviving) {
        phase_ = Phase::kReviving;
        ShowNotice(HelperNotice::kRestartingText);
    }
    // Even the first attempt goes through the timer. Try may call `connected_`, which may destroy
    // this object, and that must not happen beneath the caller of Lost.
    Schedule(std::chrono::milliseconds::zero());
}

void HelperRevival::Try() {
    const Reconnection reconnection = ReconnectEditor(program_);
    if (reconnection.connection) {
        connected_(*reconnection.connection);  // may end this revival: nothing after it
        return;
    }
    if (reconnection.givenUp) {
        phase_ = Phase::kGivenUp;
        ShowNotice(HelperNotice::kGivenUpText);
        return;
    }
    Schedule(reconnection.retryIn);
}

void HelperRevival::OnTimer() {
    // Run loop timers repeat, but each one here is meant for a single tick; whichever step follows
    // schedules its own.
    StopTimer();
    // The second case is a loss reported during a revival: `lost_` then names a newer connection,
    // whose helper must be confirmed gone before another is requested.
    if (phase_ == Phase::kConfirming || (phase_ == Phase::kReviving && !HelperEnded(lost_)))
        Confirm();
    else if (phase_ == Phase::kReviving)
        Try();
}

void HelperRevival::Schedule(std::chrono::milliseconds after) {
    StopTimer();
    timer_ = Steinberg::owned(new Timer(this));
    // At least 1 millisecond, so the zero delay from Revive becomes an interval of 1.
    const auto interval = static_cast<Steinberg::Linux::TimerInterval>(std::max<long long>(after.count(), 1));
    if (runLoop_->registerTimer(timer_, interval) != Steinberg::kResultOk) {
        // A timer the run loop refused is dropped here, so that StopTimer does not later
        // unregister something never registered.
        timer_->Detach();
        timer_ = nullptr;
    }
}

void HelperRevival::Place(const NoticeArea& area) {
    // Kept even while no notice is shown, because ShowNotice uses it for the next one.
    area_ = area;
    notice_.Place(area_);
}

void HelperRevival::ShowNotice(const char* text) {
    // When the notice is already watched, a new text keeps its connection, as `parent_` is the
    // same, and so the existing registration still fits.
    if (!notice_.Show(parent_, area_, text) || noticeEvents_) return;
    noticeEvents_ = Steinberg::owned(new NoticeEvents(this));
    if (runLoop_->registerEventHandler(noticeEvents_, notice_.Fd()) != Steinberg::kResultOk) {
        noticeEvents_->Detach();
        noticeEvents_ = nullptr;
    }
}

void HelperRevival::OnNoticeEvents() {
    if (!notice_.OnEvents()) StopWatchingNotice();  // the display went
}

void HelperRevival::StopTimer() {
    if (!timer_) return;
    // Moved to a local first: the member is empty before the run loop is called, while the local
    // keeps the handler alive until it is unregistered.
    Steinberg::IPtr<Timer> timer = std::move(timer_);
    timer->Detach();
    runLoop_->unregisterTimer(timer);
}

void HelperRevival::StopWatchingNotice() {
    if (!noticeEvents_) return;
    Steinberg::IPtr<NoticeEvents> events = std::move(noticeEvents_);
    events->Detach();
    runLoop_->unregisterEventHandler(events);
}

}  // namespace cranzel::platform
