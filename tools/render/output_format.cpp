/*
 * Turns a destination's extension and the render's length into libsndfile format bits, or into
 * format 0 with a refusal text for the user. ChooseOutputFormat lowercases the extension, works
 * out how many frames a 32-bit size field can cover, and returns at the first extension that
 * matches. IsOutputExtension asks it the same question for an empty render, so the list of
 * accepted extensions lives in one place.
 */
#include "output_format.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <limits>

namespace cranzel::render {
namespace {
// What a 32-bit size field can count, less room for every chunk header libsndfile
// writes in front of the samples (under a hundred bytes for float WAV or AIFF).
constexpr long long kSizeFieldLimit = 0xFFFFFFFFLL;
constexpr long long kHeaderAllowance = 4096;
constexpr int kFloatBytes = 4;

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char can hold for non-ASCII
    // bytes, hence the unsigned char parameter.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string Gigabytes(long long frames, int channels) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f GB", static_cast<double>(frames) * channels * kFloatBytes / 1e9);
    return text;
}
}  // namespace

OutputFormat ChooseOutputFormat(const std::filesystem::path& path, std::optional<long long> frames, int channels) {
    const std::string ext = Lower(path.extension().string());
    // Rounded down to whole frames: stereo takes 8 bytes a frame, so 4294963199 / 8 gives
    // 536870399. `channels` must not be zero.
    const long long sizedFrames =
        (kSizeFieldLimit - kHeaderAllowance) / (static_cast<long long>(channels) * kFloatBytes);
    const long long unlimited = std::numeric_limits<long long>::max();
    if (ext == ".wav") {
        if (!frames) return {SF_FORMAT_RF64 | SF_FORMAT_FLOAT, {}, unlimited, true};
        if (*frames <= sizedFrames) return {SF_FORMAT_WAV | SF_FORMAT_FLOAT, {}, sizedFrames};
        return {SF_FORMAT_RF64 | SF_FORMAT_FLOAT, {}, unlimited};
    }
    if (ext == ".aif" || ext == ".aiff") {
        if (!frames || *frames <= sizedFrames) return {SF_FORMAT_AIFF | SF_FORMAT_FLOAT, {}, sizedFrames};
        return {0,
                path.string() + " would hold " + Gigabytes(*frames, channels) +
                    ", past the 4 GiB an AIFF file can describe (write .wav, as RF64, or .flac)",
                0};
    }
    if (ext == ".flac") return {SF_FORMAT_FLAC | SF_FORMAT_PCM_24, {}, unlimited};
    return {0, "unsupported output format '" + path.extension().string() + "' (use .wav, .flac or .aiff)", 0};
}

// Zero frames fit under every size limit, so the extension alone decides; the 2 just keeps the
// division valid.
bool IsOutputExtension(const std::filesystem::path& path) { return ChooseOutputFormat(path, 0, 2).format != 0; }

}  // namespace cranzel::render
