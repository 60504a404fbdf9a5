#pragma once
// The speaker arrangement a bus of n channels is declared with. The plug-in's
// channel configurations only count channels; hosts want a layout for each bus.

#include "pluginterfaces/vst/vsttypes.h"

namespace cranzel {

// [any thread] Mono, stereo, LRC, first-order ambisonics, 5.0, 5.1, 7.0 (cine),
// 7.1, second-order ambisonics, 7.1.2 and third-order ambisonics for 1 to 10 and 16
// channels; 0 (no speakers) for every other count.
Steinberg::Vst::SpeakerArrangement ArrangementForChannelCount(int channels) noexcept;

// [any thread] The number of speakers (set bits) of an arrangement.
int ChannelCountOfArrangement(Steinberg::Vst::SpeakerArrangement arrangement) noexcept;

}  // namespace cranzel
