// cranzel-render on inputs and outputs that would make a quiet render a false one:
// an input shorter than its header claims, samples that are not finite numbers, a
// result too large for a plain WAV file and an output file its owner made read-only.
// Each is rendered as far as it honestly can be, and said.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "damaged_sound.h"
#include "render_test.h"

namespace cranzel::test {
namespace {
namespace fs = std::filesystem;

// The libsndfile container of a file (SF_FORMAT_TYPEMASK bits); 0 when unreadable.
int ContainerOf(const fs::path& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) return 0;
    sf_close(file);
    return info.format & SF_FORMAT_TYPEMASK;
}

long long NonFinite(const Sound& sound) {
    long long count = 0;
    for (const float sample : sound.samples) count += std::isfinite(sample) ? 0 : 1;
    return count;
}

class RenderWarnings : public RenderTest {};

// A file that ends before its header says is rendered as far as it goes; the warning
// names both counts, and the exit code fails the run unless --allow-short accepts it.
TEST_F(RenderWarnings, RenderAShortInputAndFailUnlessAllowed) {
    constexpr int kClaimed = 48000;
    struct ShortInput {
        const char* name;
        int format;
        int channels;
        int frameBytes;  // 0: compressed, cut in the middle of the file
    };
    const ShortInput inputs[] = {
        {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 8},
        {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 2},
        {"float.aiff", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2, 8},
        {"pcm16.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 0},
    };
    for (const ShortInput& input : inputs) {
        for (const bool allowed : {false, true}) {
            SCOPED_TRACE(std::string(input.name) + (allowed ? " with --allow-short" : ""));
            ASSERT_TRUE(WriteSound(Path(input.name), MakeSound(input.channels, 48000, kClaimed, 3), input.format));
            const std::uintmax_t whole = fs::file_size(Path(input.name));
            ASSERT_TRUE(CutShort(Path(input.name), input.frameBytes ? kClaimed / 2 * input.frameBytes : whole / 2));

            std::vector<std::string> arguments{input.name, "-o", "out.wav", "-q"};
            if (allowed) arguments.push_back("--allow-short");
            const ChildResult result = Render(arguments);

            ASSERT_TRUE(result.exited) << result.err;
            EXPECT_EQ(result.exitCode, allowed ? 0 : 1) << result.err;
            const auto output = ReadSound(Path("out.wav"));
            ASSERT_TRUE(output) << "the frames found are rendered; stderr: " << result.err;
            if (input.frameBytes) {
                EXPECT_EQ(output->Frames(), kClaimed / 2);
                EXPECT_TRUE(SameSamples(*output, Expected(input.name)));
            } else {
                EXPECT_GT(output->Frames(), 0);
                EXPECT_LT(output->Frames(), kClaimed);
            }
            EXPECT_NE(result.err.find("ends after " + std::to_string(output->Frames()) + " frames"), std::string::npos)
                << result.err;
            EXPECT_NE(result.err.find("claims " + std::to_string(kClaimed)), std::string::npos) << result.err;
            fs::remove(Path(input.name));
            fs::remove(Path("out.wav"));
        }
    }
}

// A FLAC stream that never said its length is whole, not short: rendered without a
// word, and into a plain WAV, since it stayed small.
TEST_F(RenderWarnings, TakeAnInputOfUnknownLengthAsWhole) {
    ASSERT_TRUE(WriteSound(Path("stream.flac"), MakeSound(2, 48000, 48000, 7), SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
    ASSERT_TRUE(ForgetFlacLength(Path("stream.flac")));

    const ChildResult result = Render({"stream.flac", "-o", "out.wav", "-q"});

    ASSERT_TRUE(Succeeded(result));
    EXPECT_EQ(result.err, "");
    const auto output = ReadSound(Path("out.wav"));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->Frames(), 48000);
    EXPECT_NE(ContainerOf(Path("out.wav")), SF_FORMAT_RF64);
    EXPECT_EQ(result.out.find("RF64"), std::string::npos) << result.out;
}

// NaN and infinite input samples are counted in a warning; the plug-in gets them as
// they are, and the levels are those of the finite output samples, with those left
// out counted, never "nan".
TEST_F(RenderWarnings, CountNonFiniteSamplesAndKeepThemOutOfTheLevels) {
    constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Spoiled {
        const char* name;
        int channels;
        std::vector<std::pair<std::size_t, float>> samples;  // interleaved index, value
        const char* warning;
    };
    const Spoiled inputs[] = {
        {"stereo.wav", 2, {{200, kNan}, {401, kInf}, {4000, -kInf}}, "holds 3 non-finite samples"},
        {"mono.wav", 1, {{1000, kNan}}, "holds 1 non-finite sample "},
    };
    for (const Spoiled& input : inputs) {
        SCOPED_TRACE(input.name);
        Sound sound = MakeSound(input.channels, 48000, 6000, 4);
        for (const auto& [index, value] : input.samples) sound.samples[index] = value;
        ASSERT_TRUE(WriteSound(Path(input.name), sound));

        const ChildResult result = Render({input.name, "-o", "out.wav", "-q"});

        ASSERT_TRUE(Succeeded(result));
        EXPECT_NE(result.err.find(input.warning), std::string::npos) << result.err;
        EXPECT_EQ(result.out.find("nan"), std::string::npos) << result.out;
        double peak = 0.0, rms = 0.0;
        const std::size_t levels = result.out.find("peak ");
        ASSERT_NE(levels, std::string::npos) << result.out;
        ASSERT_EQ(std::sscanf(result.out.c_str() + levels, "peak %lf dBFS, RMS %lf dBFS", &peak, &rms), 2)
            << result.out;
        EXPECT_TRUE(std::isfinite(peak) && std::isfinite(rms)) << result.out;
        const auto output = ReadSound(Path("out.wav"));
        ASSERT_TRUE(output);
        const long long leftOut = NonFinite(*output);
        ASSERT_GT(leftOut, 0) << "a NaN comes through the plug-in; the render does not hide it";
        EXPECT_NE(result.out.find("(" + std::to_string(leftOut) + " non-finite sample"), std::string::npos)
            << result.out;
    }
}

// A header that claims 4.3 GB of mono float promises 8.6 GB of stereo float output:
// past what a plain WAV can describe, so the result is RF64 from its first byte (the
// input then ends early, which keeps this test small).
TEST_F(RenderWarnings, WriteAWavPastFourGibAsRf64) {
    ASSERT_TRUE(WriteSound(Path("long.wav"), MakeSound(1, 48000, 24000, 5)));
    ASSERT_TRUE(ClaimDataBytes(Path("long.wav"), 0xFFFFFFF0u));

    const ChildResult result = Render({"long.wav", "-o", "out.wav", "-q", "--allow-short"});

    ASSERT_TRUE(Succeeded(result));
    EXPECT_NE(result.out.find("as RF64"), std::string::npos) << result.out;
    EXPECT_EQ(ContainerOf(Path("out.wav")), SF_FORMAT_RF64);
    const auto output = ReadSound(Path("out.wav"));
    ASSERT_TRUE(output);
    EXPECT_TRUE(SameSamples(*output, Expected("long.wav")));
    EXPECT_NE(result.err.find("claims 1073741820"), std::string::npos) << result.err;
}

// The read-only output file that a plain render refuses to replace (see the error
// cases) is replaced with --force, by an ordinary file its owner may write.
TEST_F(RenderWarnings, ForceReplacesAReadOnlyOutput) {
    WriteStereoInput("in.wav");
    ASSERT_TRUE(WriteSound(Path("out.wav"), MakeSound(2, 48000, 100, 6)));
    fs::permissions(Path("out.wav"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const ChildResult result = Render({"in.wav", "-o", "out.wav", "-q", "--force"});

    ASSERT_TRUE(Succeeded(result));
    const auto output = ReadSound(Path("out.wav"));
    ASSERT_TRUE(output);
    EXPECT_TRUE(SameSamples(*output, Expected("in.wav")));
    EXPECT_NE(fs::status(Path("out.wav")).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(Files(), (std::set<std::string>{"in.wav", "out.wav"})) << "nothing else left behind";
}

}  // namespace
}  // namespace cranzel::test
