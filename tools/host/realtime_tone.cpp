#include "realtime_tone.h"

#include <algorithm>

#include "ref_counted.h"

namespace cranzel::host {
namespace {
// About once a block (512 frames at 48 kHz are 10.7 ms), as an audio callback wakes.
constexpr Steinberg::Linux::TimerInterval kTickMs = 10;
// After a stall (a debugger, a loaded machine) the tone skips ahead rather than
// racing through the backlog.
constexpr int64_t kMostBlocksPerTick = 16;
}  // namespace

class RealtimeTone::Timer final : public RefCounted<Timer, Steinberg::Linux::ITimerHandler> {
public:
    explicit Timer(RealtimeTone* tone) : tone_(tone) {}
    void Detach() { tone_ = nullptr; }
    void PLUGIN_API onTimer() override {
        if (tone_) tone_->Tick();
    }

private:
    RealtimeTone* tone_;
};

RealtimeTone::RealtimeTone(Steinberg::Linux::IRunLoop& loop, std::function<bool(int)> processBlocks,
                           double blockSeconds)
    : loop_(loop), processBlocks_(std::move(processBlocks)), block_(blockSeconds) {}

RealtimeTone::~RealtimeTone() { Stop(); }

void RealtimeTone::Start() {
    if (timer_) return;
    start_ = std::chrono::steady_clock::now();
    processed_ = 0;
    timer_ = MakeHostObject<Timer>(this);
    loop_.registerTimer(timer_, kTickMs);
}

void RealtimeTone::Stop() {
    if (!timer_) return;
    timer_->Detach();
    loop_.unregisterTimer(timer_);
    timer_ = nullptr;
}

void RealtimeTone::Tick() {
    const auto elapsed = std::chrono::steady_clock::now() - start_;
    const auto due = static_cast<int64_t>(std::chrono::duration<double>(elapsed) / block_);
    if (due - processed_ > kMostBlocksPerTick) processed_ = due - kMostBlocksPerTick;
    const int64_t blocks = std::max<int64_t>(0, due - processed_);
    if (blocks == 0) return;
    processed_ = due;
    if (!processBlocks_(static_cast<int>(blocks))) Stop();
}

}  // namespace cranzel::host
