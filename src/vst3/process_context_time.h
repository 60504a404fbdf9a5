#pragma once
// The host's transport as the processor core keeps it: a VST 3 ProcessContext read
// into the framework's time record. Every field is taken as the host gives it,
// whatever its validity bits say, except the sample position, which counts only while
// the host marks the musical time valid (-1 otherwise).

#include "framework/processor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

namespace cranzel::vst3 {

// [audio] No allocation, no lock.
inline TimeInfo TimeInfoOf(const Steinberg::Vst::ProcessContext& context) noexcept {
    using Context = Steinberg::Vst::ProcessContext;
    TimeInfo info;
    info.tempo = context.tempo;
    info.ppqPos = context.projectTimeMusic;
    info.lastBar = context.barPositionMusic;
    info.cycleStart = context.cycleStartMusic;
    info.cycleEnd = context.cycleEndMusic;
    info.numerator = context.timeSigNumerator;
    info.denominator = context.timeSigDenominator;
    info.transportIsRunning = (context.state & Context::kPlaying) != 0;
    info.transportLoopEnabled = (context.state & Context::kCycleActive) != 0;
    info.samplePos =
        (context.state & Context::kProjectTimeMusicValid) != 0 ? static_cast<double>(context.projectTimeSamples) : -1.0;
    return info;
}

}  // namespace cranzel::vst3
