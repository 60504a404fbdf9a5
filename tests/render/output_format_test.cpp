// The output format chosen before a render writes anything: WAV and AIFF while the
// result fits their 32-bit sizes, RF64 for a .wav past them or of unknown length, a
// refusal for an .aiff past them, FLAC at any length. Renders that large are never written in a test;
// the choice is checked here, and its effect on a small file in the warning tests.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <limits>
#include <optional>
#include <string>

#include "output_format.h"

namespace cranzel::render {
namespace {

constexpr long long kGiB = 1LL << 30;
constexpr long long kStereoFloatFrame = 8;

TEST(OutputFormat, FollowsTheExtensionAndThePredictedSize) {
    struct Case {
        const char* path;
        std::optional<long long> frames;  // none: unknown in advance
        int format;                       // 0: refused
        const char* refusal;              // what the refusal says
        bool plainWavIfSmall = false;
    };
    const Case cases[] = {
        {"take.wav", 1000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},
        {"an hour at 48 kHz.WAV", 48000LL * 3600, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},
        {"just under.wav", (4 * kGiB - (1 << 20)) / kStereoFloatFrame, SF_FORMAT_WAV | SF_FORMAT_FLOAT, ""},
        {"four gib of samples.wav", 4 * kGiB / kStereoFloatFrame, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, ""},
        {"a 4.3 GB mono float input.wav", 4 * kGiB / 4, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, ""},
        {"length unknown.wav", std::nullopt, SF_FORMAT_RF64 | SF_FORMAT_FLOAT, "", true},
        {"frames beyond counting.wav", std::numeric_limits<long long>::max(), SF_FORMAT_RF64 | SF_FORMAT_FLOAT, ""},
        {"take.aiff", 1000, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        {"take.aif", (4 * kGiB - (1 << 20)) / kStereoFloatFrame, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        {"long.aiff", 4 * kGiB / kStereoFloatFrame, 0, "long.aiff would hold 4.3 GB, past the 4 GiB"},
        {"length unknown.aiff", std::nullopt, SF_FORMAT_AIFF | SF_FORMAT_FLOAT, ""},
        {"long.flac", 4 * kGiB / 4, SF_FORMAT_FLAC | SF_FORMAT_PCM_24, ""},
        {"take.mp3", 1000, 0, "unsupported output format '.mp3'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const OutputFormat chosen = ChooseOutputFormat(c.path, c.frames, 2);
        EXPECT_EQ(chosen.format, c.format);
        EXPECT_NE(chosen.refusal.find(c.refusal), std::string::npos) << chosen.refusal;
        EXPECT_EQ(chosen.plainWavIfSmall, c.plainWavIfSmall);
        if (chosen.format && c.frames) {
            EXPECT_GE(chosen.maxFrames, *c.frames);
        }
    }
}

// The most frames a plain WAV or AIFF is given leave room for the header in a 32-bit
// size, and one frame more is no longer a plain file of that kind.
TEST(OutputFormat, PlainFilesStayWithinTheirSizeFields) {
    for (const char* path : {"take.wav", "take.aiff"}) {
        SCOPED_TRACE(path);
        const OutputFormat plain = ChooseOutputFormat(path, 0, 2);
        EXPECT_LE(plain.maxFrames * kStereoFloatFrame + 1024, 0xFFFFFFFFLL);
        EXPECT_EQ(ChooseOutputFormat(path, plain.maxFrames, 2).format, plain.format);
        EXPECT_NE(ChooseOutputFormat(path, plain.maxFrames + 1, 2).format, plain.format);
    }
}

}  // namespace
}  // namespace cranzel::render
