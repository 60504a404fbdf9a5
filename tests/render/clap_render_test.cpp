// cranzel-render --format clap: the same command line through Cranzel.clap gives the
// samples it gives through Cranzel.vst3, bit for bit: settings, ramps (a value per
// block at its last frame) and the bypass, in the block sizes users pick.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "render_test.h"

namespace cranzel::test {
namespace {

// The fixture runs one command line through either module and reads back the sound it wrote, so a
// test can compare the two results sample by sample. Both runs read in.wav, which must be written
// first. The second test renders nothing and checks the tool's listing and its error messages
// instead.
class ClapRendering : public RenderTest {
protected:
    std::optional<Sound> RenderAs(bool clap, const std::string& output, std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"in.wav", "-o", output, "-q"});
        if (clap) extra.insert(extra.end(), {"--format", "clap", "--bundle", CRANZEL_CLAP_MODULE});
        const ChildResult result = Render(extra, !clap);
        // EXPECT, because ASSERT cannot be used in a function that returns a value. After a failed
        // render the caller's ASSERT on both sounds stops the test before they are dereferenced.
        EXPECT_TRUE(Succeeded(result));
        return ReadSound(Path(output));
    }
};

TEST_F(ClapRendering, GivesTheSamplesOfTheVst3Module) {
    WriteStereoInput("in.wav");
    const std::vector<std::vector<std::string>> commands = {
        {},
        {"--set", "Gate Rate=25", "--set", "Mix=80", "--set", "Resolution=35.5"},
        {"--ramp", "Downsample=0:100", "--ramp", "Volume=100:20", "--block", "64"},
        {"--ramp", "Mix=10:90", "--set", "Gate Rate=60", "--block", "1000"},
        {"--set", "Bypass=1", "--block", "1"},
    };
    for (std::size_t i = 0; i < commands.size(); ++i) {
        SCOPED_TRACE(i);
        const auto vst3 = RenderAs(false, "vst3.wav", commands[i]);
        // A separate output name keeps the VST3 result from being overwritten.
        const auto clap = RenderAs(true, "clap.wav", commands[i]);
        ASSERT_TRUE(vst3 && clap);
        EXPECT_TRUE(SameSamples(*clap, *vst3));
    }
}

TEST_F(ClapRendering, ListsTheParametersAndRefusesAnUnknownFormat) {
    const ChildResult list = Render({"--list", "--format", "clap", "--bundle", CRANZEL_CLAP_MODULE}, false);
    ASSERT_TRUE(Succeeded(list));
    for (const auto& [title, text] : {std::pair{"Mix", "50.00 %"}, {"Bypass", "off"}, {"Volume", "100.0 %"}}) {
        // The line break and indent before the title and the space after it keep the search from
        // matching inside a longer title.
        const auto line = list.out.find(std::string("\n  ") + title + " ");
        ASSERT_NE(line, std::string::npos) << list.out;
        // The search for the line's end starts at line + 1 because line itself is at a line break.
        // Cutting there keeps another parameter's value from matching.
        EXPECT_NE(list.out.substr(line, list.out.find('\n', line + 1) - line).find(text), std::string::npos)
            << list.out;
    }
    const ChildResult wrong = Render({"--list", "--format", "vst2"}, false);
    EXPECT_TRUE(wrong.exited && wrong.exitCode == 1);
    EXPECT_NE(wrong.err.find("--format expects vst3 or clap"), std::string::npos) << wrong.err;
    const ChildResult missing = Render({"--list", "--format", "clap", "--bundle", "Gone.clap"}, false);
    EXPECT_NE(missing.err.find("no such CLAP module"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace cranzel::test
