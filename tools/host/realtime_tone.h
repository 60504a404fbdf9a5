#pragma once
// RealtimeTone: feeds the session's test tone through the effect at the pace of real
// audio (48 kHz, 512-frame blocks) from a timer on the UI run loop, as a host's audio
// callback would, so that the editor sees the scope and meter move as in a DAW. The
// timer wakes every few milliseconds and processes the blocks real time has made due.

#include <chrono>
#include <cstdint>
#include <functional>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

namespace cranzel::host {

class RealtimeTone {
public:
    // [ui] `processBlocks(n)` runs n blocks; `blockSeconds` is one block's duration.
    RealtimeTone(Steinberg::Linux::IRunLoop& loop, std::function<bool(int)> processBlocks, double blockSeconds);
    ~RealtimeTone();
    RealtimeTone(const RealtimeTone&) = delete;
    RealtimeTone& operator=(const RealtimeTone&) = delete;

    // [ui] Starts (or keeps) the tone running; the clock starts anew on a start.
    void Start();
    // [ui] Stops it; nothing more is processed until the next Start.
    void Stop();
    bool Running() const noexcept { return timer_ != nullptr; }

private:
    class Timer;
    void Tick();

    Steinberg::Linux::IRunLoop& loop_;
    std::function<bool(int)> processBlocks_;
    std::chrono::duration<double> block_;
    std::chrono::steady_clock::time_point start_;
    int64_t processed_ = 0;
    Steinberg::IPtr<Timer> timer_;
};

}  // namespace cranzel::host
