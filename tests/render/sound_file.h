#pragma once
// Sound files for the render tests, read and written through libsndfile.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace cranzel::test {

struct Sound {
    int channels = 0;
    int sampleRate = 0;
    std::vector<float> samples;  // interleaved

    long long Frames() const { return channels > 0 ? static_cast<long long>(samples.size()) / channels : 0; }
    std::vector<float> Channel(int channel) const;
};

// A test signal: a sine per channel under seeded noise, peak about 0.8.
Sound MakeSound(int channels, int sampleRate, int frames, uint32_t seed);

// 32-bit float WAV unless `format` says otherwise (libsndfile SF_FORMAT_* bits).
bool WriteSound(const std::filesystem::path& path, const Sound& sound, int format = 0);
std::optional<Sound> ReadSound(const std::filesystem::path& path);

}  // namespace cranzel::test
