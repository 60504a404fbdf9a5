#pragma once
// The file format of a render's result, chosen from the destination's extension and
// the size the result will reach, before anything is written.
//
// RIFF (WAV) and AIFF files count their sizes in 32 bits, so neither can describe
// more than 4 GiB: a larger plain WAV would carry clamped sizes that make readers
// see only part of it. Past that size a .wav destination is written as RF64, the
// 64-bit form of WAV that readers take as WAV, so a long render still gives its
// user the file; AIFF has no such form, and an .aiff that large is refused. When
// the length cannot be known in advance, a .wav is begun as RF64 and finished as
// plain WAV if it stays small enough, and an .aiff stops with an error at its limit.

#include <filesystem>
#include <optional>
#include <string>

namespace cranzel::render {

struct OutputFormat {
    int format = 0;                // libsndfile SF_FORMAT_* bits; 0 when the file cannot be written
    std::string refusal;           // why not, when format is 0
    long long maxFrames = 0;       // the most frames the format can describe
    bool plainWavIfSmall = false;  // RF64 that libsndfile rewrites as WAV on closing when it fits
};

// For `frames` frames of `channels` channels (the whole render; none when its
// length is unknown): .wav and .aiff as 32-bit float, .flac as 24-bit.
OutputFormat ChooseOutputFormat(const std::filesystem::path& path, std::optional<long long> frames, int channels);

// Whether `path` names a format the render can write at all.
bool IsOutputExtension(const std::filesystem::path& path);

}  // namespace cranzel::render
