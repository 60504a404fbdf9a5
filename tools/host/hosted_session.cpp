/*
 * Produces the stereo test tone and sets up the clock that plays it. PrepareTone sizes the buffers
 * that NextToneBlock refills.
 */
#include "hosted_session.h"

#include <cmath>
#include <numbers>

namespace cranzel::host {
namespace {

constexpr double kToneHz = 220.0;
constexpr float kToneLevel = 0.5f;

}  // namespace

void HostedSession::PrepareTone(Steinberg::Linux::IRunLoop& loop) {
    left_.assign(kBlockFrames, 0.0f);
    right_.assign(kBlockFrames, 0.0f);
    // The period is 512 / 48000 seconds, about 10.7 ms per block.
    tone_ = std::make_unique<RealtimeTone>(
        loop, [this](int blocks) { return Process(blocks); }, kBlockFrames / kSampleRate);
}

std::array<float*, 2> HostedSession::NextToneBlock() {
    constexpr double kStep = 2.0 * std::numbers::pi * kToneHz / kSampleRate;
    for (std::size_t i = 0; i < left_.size(); ++i) {
        left_[i] = kToneLevel * static_cast<float>(std::sin(tonePhase_));
        right_[i] = left_[i];
        // The phase carries over between blocks, so they join without a click; wrapping it keeps
        // it small and precise however long the tone runs.
        tonePhase_ = std::fmod(tonePhase_ + kStep, 2.0 * std::numbers::pi);
    }
    return {left_.data(), right_.data()};
}

}  // namespace cranzel::host
