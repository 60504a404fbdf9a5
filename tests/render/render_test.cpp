// cranzel-render doing its job: listing the parameters, rendering stereo and mono
// files exactly as a direct process of the same input, settings and automation that
// take effect, every output format, and the demo that needs no input at all.

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "render_test.h"

namespace cranzel::test {
namespace {

// A newline at the end of the text adds no empty line, so the size of the result is the number of
// lines printed.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

class Rendering : public RenderTest {
protected:
    // Renders `input` into `output` with extra arguments; the result as read back.
    std::optional<Sound> RenderFile(const std::string& input, const std::string& output,
                                    std::vector<std::string> extra = {}) {
        // The fixed arguments go in front and the extra ones follow: in.wav -o set.wav -q --set
        // Mix=80. Render then puts the program before them and the bundle option after them.
        extra.insert(extra.begin(), {input, "-o", output, "-q"});
        const ChildResult result = Render(extra);
        // An ASSERT cannot be used in a function that returns a value, so a failed run is recorded
        // and reading goes on. Callers must check the optional before using it.
        EXPECT_TRUE(Succeeded(result));
        return ReadSound(Path(output));
    }
};

TEST_F(Rendering, ListsTheParametersWithTheirTexts) {
    const ChildResult result = Render({"--list"});
    ASSERT_TRUE(Succeeded(result));
    struct Expected {
        const char* title;
        const char* text;
    };
    const Expected parameters[] = {{"Bypass", "off"},     {"Resolution", "50.00"}, {"Downsample", "50.00"},
                                   {"Gate Rate", "0.00"}, {"Mix", "50.00"},        {"Volume", "100.0"}};
    const std::vector<std::string> lines = Lines(result.out);
    for (const Expected& parameter : parameters) {
        SCOPED_TRACE(parameter.title);
        int found = 0;
        for (const std::string& line : lines) {
            // The space after the title makes it match as a whole word at the start of the line,
            // not as the beginning of a longer title. The spaces around the text below do the
            // same: " 0.00 " is not found in " 50.00 ".
            if (line.rfind(std::string("  ") + parameter.title + " ", 0) == 0) {
                ++found;
                EXPECT_NE(line.find(std::string(" ") + parameter.text + " "), std::string::npos) << line;
            }
        }
        EXPECT_EQ(found, 1) << result.out;
    }
    // Catches a parameter that is listed but missing from the table above, which the loop would
    // not notice.
    EXPECT_EQ(lines.size(), 7u) << "a heading and six parameters:\n" << result.out;
}

TEST_F(Rendering, RendersAStereoFileAsADirectProcessWould) {
    WriteStereoInput("in.wav");
    const auto output = RenderFile("in.wav", "out.wav");
    ASSERT_TRUE(output);
    const auto input = ReadSound(Path("in.wav"));
    EXPECT_EQ(output->Frames(), input->Frames());
    EXPECT_EQ(output->sampleRate, 48000);
    // The comparison with the direct process would also hold if the plug-in passed the sound
    // through untouched in both, so a change is asked for separately.
    EXPECT_NE(output->samples, input->samples) << "the effect did something";
    EXPECT_TRUE(SameSamples(*output, Expected("in.wav")));
}

TEST_F(Rendering, RendersAMonoFileOnBothChannels) {
    WriteMonoInput("voice.wav");
    const auto output = RenderFile("voice.wav", "voice-out.wav");
    ASSERT_TRUE(output);
    EXPECT_EQ(output->channels, 2);
    EXPECT_EQ(output->sampleRate, 44100);
    EXPECT_EQ(output->Frames(), 7000);
    EXPECT_EQ(output->Channel(0), output->Channel(1));
    // The mono input has a single channel, so it is compared with one output channel; the line
    // above has shown that both are the same.
    EXPECT_NE(output->Channel(0), ReadSound(Path("voice.wav"))->Channel(0));
    EXPECT_TRUE(SameSamples(*output, Expected("voice.wav")));
}

TEST_F(Rendering, SettingsAndAutomationTakeEffect) {
    WriteStereoInput("in.wav");
    const auto plain = RenderFile("in.wav", "plain.wav");
    const auto set = RenderFile("in.wav", "set.wav", {"--set", "Gate Rate=25", "--set", "Mix=80"});
    const auto ramp = RenderFile("in.wav", "ramp.wav", {"--ramp", "Downsample=0:100"});
    ASSERT_TRUE(plain && set && ramp);
    EXPECT_NE(set->samples, plain->samples);
    EXPECT_NE(ramp->samples, plain->samples);
    // PlainSettings holds one fixed value per parameter, so the ramp has no direct counterpart
    // here and is only shown to differ from the other two renders.
    EXPECT_NE(ramp->samples, set->samples);
    EXPECT_TRUE(SameSamples(*set, Expected("in.wav", {{"Gate Rate", 25.0}, {"Mix", 80.0}})))
        << "the values given, in the parameters' own units";
}

// Decimal numbers in every plain form mean the same value: sign, point, exponent,
// spaces and a percent sign around them.
TEST_F(Rendering, ReadsPlainDecimalNumbersInEveryForm) {
    WriteStereoInput("in.wav");
    // +2.5e1 is 25, and " 80. %" is 80 once the spaces and the percent sign are set aside.
    const auto set = RenderFile("in.wav", "set.wav", {"--set", "Gate Rate=+2.5e1", "--set", "Mix= 80. %"});
    ASSERT_TRUE(set);
    EXPECT_TRUE(SameSamples(*set, Expected("in.wav", {{"Gate Rate", 25.0}, {"Mix", 80.0}})));
}

// A setting of one name (here the bypass) is the same whatever case it is written in.
TEST_F(Rendering, NamesParametersInAnyCase) {
    WriteStereoInput("in.wav");
    const auto bypassed = RenderFile("in.wav", "bypassed.wav", {"--set", "BYPASS=1"});
    ASSERT_TRUE(bypassed);
    // With the effect bypassed, the input file itself is the reference, so no direct process is
    // needed.
    EXPECT_TRUE(SameSamples(*bypassed, *ReadSound(Path("in.wav")))) << "bypassed: the input comes out";
}

TEST_F(Rendering, WritesEachOutputFormat) {
    WriteStereoInput("in.wav");
    const auto reference = RenderFile("in.wav", "out.wav");
    ASSERT_TRUE(reference);
    struct Format {
        const char* name;
        int type;
        float tolerance;
    };
    // AIFF holds the same 32-bit floats and must match exactly. FLAC holds 24-bit integers, whose
    // step is 1/2^23 of full scale, so the tolerance of 1/2^22 allows two steps.
    const Format formats[] = {{"out.aiff", SF_FORMAT_AIFF, 0.0f}, {"out.flac", SF_FORMAT_FLAC, 1.0f / (1 << 22)}};
    for (const Format& format : formats) {
        SCOPED_TRACE(format.name);
        const auto output = RenderFile("in.wav", format.name);
        ASSERT_TRUE(output);
        SF_INFO info{};
        // Opened a second time only for its header: the container type must be the one asked for,
        // whatever the file is called.
        SNDFILE* file = sf_open(Path(format.name).c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr);
        sf_close(file);
        EXPECT_EQ(info.format & SF_FORMAT_TYPEMASK, format.type);
        // The loop below indexes both vectors by the length of one, so a difference in size has to
        // end the test first.
        ASSERT_EQ(output->samples.size(), reference->samples.size());
        float worst = 0.0f;
        for (std::size_t i = 0; i < output->samples.size(); ++i)
            worst = std::max(worst, std::fabs(output->samples[i] - reference->samples[i]));
        EXPECT_LE(worst, format.tolerance);
    }
}

// On a fresh machine: no input, no bundle path, and the result in the current folder.
TEST_F(Rendering, RendersTheDemoWithoutInput) {
    // With false, no --bundle is added, so the render has to find the bundle by itself.
    const ChildResult result = Render({"-q"}, false);
    ASSERT_TRUE(Succeeded(result));
    const auto demo = ReadSound(Path("cranzel-demo.wav"));
    ASSERT_TRUE(demo) << "files: " << testing::PrintToString(Files());
    EXPECT_EQ(demo->channels, 2);
    EXPECT_EQ(demo->sampleRate, 44100);
    EXPECT_EQ(demo->Frames(), 6 * 44100);
    // canonical resolves symbolic links in the scratch path, and the output has to contain that
    // resolved form.
    const std::string where = (std::filesystem::canonical(folder_) / "cranzel-demo.wav").string();
    EXPECT_NE(result.out.find(where), std::string::npos) << "says where the result is: " << result.out;
    EXPECT_NE(result.out.find("peak"), std::string::npos) << result.out;
    // The set must match exactly, so a temporary file left beside the result, even a hidden one,
    // fails the test.
    EXPECT_EQ(Files(), (std::set<std::string>{"cranzel-demo.wav"})) << "nothing else left behind";
}

}  // namespace
}  // namespace cranzel::test
