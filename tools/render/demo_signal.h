#pragma once
// The demo signal rendered when no input file is given: a few seconds of
// drum-like clicks (a pitched kick and noise ticks) over a sustained chord,
// so every stage of the effect has something to chew on.

#include <vector>

namespace cranzel::render {

inline constexpr int kDemoSampleRate = 44100;
inline constexpr double kDemoSeconds = 6.0;

// Interleaved stereo frames at kDemoSampleRate, peak below 0.9.
std::vector<float> MakeDemoSignal();

}  // namespace cranzel::render
