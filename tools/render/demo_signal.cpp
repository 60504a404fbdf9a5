/*
 * Synthesises the demo input sample by sample as the sum of a chord, a kick and noise ticks. The
 * kick's phase and the noise state carry over from one sample to the next; the rest is computed
 * from the time t. The noise starts from a fixed seed, so repeated calls give the same signal.
 */
#include "demo_signal.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace cranzel::render {

std::vector<float> MakeDemoSignal() {
    const int frames = static_cast<int>(kDemoSeconds * kDemoSampleRate);
    std::vector<float> out(static_cast<std::size_t>(frames) * 2);
    const double twoPi = 2.0 * std::numbers::pi;
    const double chord[] = {220.0, 261.63, 329.63, 392.0};  // A minor seventh
    const double beat = 0.5;                                // seconds between kicks (120 BPM)
    uint32_t noise = 0x12345678u;
    double kickPhase = 0.0;

    for (int i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kDemoSampleRate;

        // Chord: slow swell, voices spread a little across the stereo field.
        const double swell = std::min(1.0, t / 1.5) * 0.1;
        double left = 0.0, right = 0.0;
        for (int v = 0; v < 4; ++v) {
            // The upper partial sits just off the octave, so it drifts against its fundamental: by
            // 0.66 Hz for the 220 Hz voice.
            const double voice = std::sin(twoPi * chord[v] * t) + 0.3 * std::sin(twoPi * chord[v] * 2.003 * t);
            const double pan = 0.3 + 0.13 * v;
            left += voice * (1.0 - pan);
            right += voice * pan;
        }
        left *= swell;
        right *= swell;

        // Kick: a falling sine burst on every beat.
        const double sinceBeat = std::fmod(t, beat);
        const double kickFrequency = 45.0 + 110.0 * std::exp(-sinceBeat * 30.0);
        // The phase is summed step by step because the frequency falls from 155 towards 45 Hz
        // within each beat.
        kickPhase += twoPi * kickFrequency / kDemoSampleRate;
        const double kick = 0.45 * std::sin(kickPhase) * std::exp(-sinceBeat * 9.0);

        // Ticks: short noise bursts on the off-beats.
        noise = noise * 1664525u + 1013904223u;
        const double white = static_cast<double>(noise >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
        // Half a beat of offset puts the bursts at 0.25 s, 0.75 s and so on.
        const double sinceTick = std::fmod(t + beat / 2, beat);
        const double tick = 0.12 * white * std::exp(-sinceTick * 60.0);

        out[static_cast<std::size_t>(i) * 2] = static_cast<float>(left + kick + tick * 0.8);
        out[static_cast<std::size_t>(i) * 2 + 1] = static_cast<float>(right + kick + tick);
    }
    return out;
}

}  // namespace cranzel::render
