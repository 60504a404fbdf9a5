/*
 * Builds repeatable test sounds and moves them to and from disk through libsndfile as interleaved
 * float samples. MakeSound's signal depends only on its arguments, so the same call can rebuild it
 * for a comparison. Writing and reading report failure through their return values, and moving
 * fewer frames than expected counts as failure.
 */
#include "sound_file.h"

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace cranzel::test {

std::vector<float> Sound::Channel(int channel) const {
    std::vector<float> out;
    // Samples of one channel lie `channels` apart: in stereo, channel 1 is at indices 1, 3, 5.
    for (std::size_t i = static_cast<std::size_t>(channel); i < samples.size(); i += static_cast<std::size_t>(channels))
        out.push_back(samples[i]);
    return out;
}

Sound MakeSound(int channels, int sampleRate, int frames, uint32_t seed) {
    const auto count = static_cast<std::size_t>(channels) * static_cast<std::size_t>(frames);
    Sound sound{channels, sampleRate, std::vector<float>(count)};
    uint32_t state = seed * 2654435761u + 7u;
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of state divided by 2^23 span 0 to just under 2, so noise lies in
            // [-1, 1).
            const double noise = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
            const double tone = std::sin(2.0 * std::numbers::pi * (220.0 + 110.0 * c) * i / sampleRate);
            sound.samples[static_cast<std::size_t>(i * channels + c)] = static_cast<float>(0.55 * tone + 0.25 * noise);
        }
    }
    return sound;
}

bool WriteSound(const std::filesystem::path& path, const Sound& sound, int format) {
    SF_INFO info{};
    info.channels = sound.channels;
    info.samplerate = sound.sampleRate;
    info.format = format ? format : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) return false;
    const sf_count_t written = sf_writef_float(file, sound.samples.data(), sound.Frames());
    // The close comes first in the condition, so the handle is released after a short write too.
    return sf_close(file) == 0 && written == sound.Frames();
}

std::optional<Sound> ReadSound(const std::filesystem::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return std::nullopt;
    Sound sound{info.channels, info.samplerate,
                std::vector<float>(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels))};
    const sf_count_t read = sf_readf_float(file, sound.samples.data(), info.frames);
    sf_close(file);
    if (read != info.frames) return std::nullopt;
    return sound;
}

}  // namespace cranzel::test
