#pragma once
// The file format of a render's result, chosen from the destination's extension and
// the size the result will reach, before anything is written.
//
// RIFF (WAV) and AIFF files count their sizes in 32 bits, so neither can describe
// more than 4 GiB: a larger plain WAV would carry clamped sizes that make readers
// see only part of it. Past that size a .wav destination is written as RF64, the
// 64-bit form of WAV that readers take as WAV, so a long render still gives its
// user the file; AIFF has no such form, and an .aiff that large is refused.

#include <filesystem>
#include <string>

namespace cranzel::render {

struct OutputFormat {
    int format = 0;           // libsndfile SF_FORMAT_* bits; 0 when the file cannot be written
    std::string refusal;      // why not, when format is 0
    long long maxFrames = 0;  // the most frames the format can describe
};

// For `frames` frames of `channels` channels (the whole render, as far as it can be
// known in advance): .wav and .aiff as 32-bit float, .flac as 24-bit.
OutputFormat ChooseOutputFormat(const std::filesystem::path& path, long long frames, int channels);

// Whether `path` names a format the render can write at all.
bool IsOutputExtension(const std::filesystem::path& path);

}  // namespace cranzel::render
