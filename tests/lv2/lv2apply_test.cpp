// lv2apply, the command-line LV2 host of lilv, renders a file through Cranzel.lv2
// found by its URI on LV2_PATH; cranzel-render renders the same file through
// Cranzel.vst3 with the same settings. The two files hold the same samples.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "lilv_host.h"
#include "scratch_folder.h"
#include "paired_run.h"
#include "sound_file.h"

namespace cranzel::test {
namespace {

class Lv2ApplyTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifdef CRANZEL_SANITIZED_MODULE
        // GTEST_SKIP returns from SetUp, and GoogleTest then leaves out the test body, so no child
        // is started.
        GTEST_SKIP() << "lv2apply cannot load a sanitized module; this runs in the release flavour";
#endif
        ASSERT_TRUE(scratch_.Valid());
    }
    ScratchFolder scratch_{"cranzel-lv2apply-test"};
    // Initialised from scratch_, so it must stay declared after it.
    const std::filesystem::path folder_ = scratch_.Path();
};

// One group of settings written twice, by port symbol and by parameter name. Both lists must be
// changed together, or the two renders are compared at different settings.
struct ApplyCase {
    const char* name;
    int sampleRate;
    std::vector<std::pair<std::string, std::string>> controls;  // LV2 symbol, value
    std::vector<std::string> vst3Settings;                      // cranzel-render --set
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ApplyCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const ApplyCase& run, std::ostream* out) { *out << run.name << " at " << run.sampleRate << " Hz"; }

class Lv2ApplyRenders : public Lv2ApplyTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(Lv2ApplyRenders, SameSamplesAsCranzelRender) {
    const ApplyCase& run = GetParam();
    const auto input = folder_ / "input.wav";
    ASSERT_TRUE(WriteSound(input, MakeSound(2, run.sampleRate, 30000, 4)));

    std::vector<std::string> apply{CRANZEL_LV2APPLY, "-i", input.string(), "-o", (folder_ / "lv2.wav").string()};
    // Each control adds three arguments, so the Crushed case puts twelve in front of the URI,
    // which comes last.
    for (const auto& [symbol, value] : run.controls) apply.insert(apply.end(), {"-c", symbol, value});
    apply.push_back(kCranzelLv2Uri);
    const ChildResult applied = RunChild(apply, folder_, {"LV2_PATH=" + TestLv2Path()});
    // Checked before any output file is read, so a failed run reports the tool's own messages and
    // not just a missing file.
    ASSERT_TRUE(applied.exited && applied.exitCode == 0) << applied.out << applied.err;

    // lv2apply runs the plug-in a frame at a time; the VST 3 render is told the same.
    std::vector<std::string> render{CRANZEL_RENDER, "-q", "--bundle", CRANZEL_BUNDLE_DIR,
                                    "--block",      "1",  "-o",       (folder_ / "vst3.wav").string()};
    // The Defaults case adds nothing here or above, so it also checks that the two formats start
    // from the same default values.
    for (const auto& setting : run.vst3Settings) render.insert(render.end(), {"--set", setting});
    render.push_back(input.string());
    const ChildResult rendered = RunChild(render, folder_);
    ASSERT_TRUE(rendered.exited && rendered.exitCode == 0) << rendered.out << rendered.err;

    const auto lv2 = ReadSound(folder_ / "lv2.wav");
    const auto vst3 = ReadSound(folder_ / "vst3.wav");
    // Stops the test before either result is dereferenced below.
    ASSERT_TRUE(lv2 && vst3);
    // The sample comparison is handed no channel count or rate, so these are checked on their own.
    EXPECT_EQ(lv2->channels, 2);
    EXPECT_EQ(lv2->sampleRate, run.sampleRate);
    EXPECT_TRUE(SameSamples<float>(lv2->samples, vst3->samples));
}

// The closing lambda makes the case name the test's suffix, as in
// SameSamplesAsCranzelRender/Crushed. Names must therefore be unique and hold only letters, digits
// and underscores. Each case also uses a different sample rate.
INSTANTIATE_TEST_SUITE_P(
    Settings, Lv2ApplyRenders,
    ::testing::Values(ApplyCase{"Defaults", 48000, {}, {}},
                      ApplyCase{"Crushed",
                                44100,
                                {{"resolution", "12.5"}, {"downsample", "87.5"}, {"gate_rate", "25"}, {"mix", "75"}},
                                {"Resolution=12.5", "Downsample=87.5", "Gate Rate=25", "Mix=75"}},
                      ApplyCase{"Quiet", 96000, {{"volume", "37.5"}, {"mix", "100"}}, {"Volume=37.5", "Mix=100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With the enabled port off, lv2apply's output is its input.
TEST_F(Lv2ApplyTest, DisabledRenderIsTheInput) {
    const auto input = folder_ / "input.wav";
    const Sound sound = MakeSound(2, 48000, 9000, 6);
    ASSERT_TRUE(WriteSound(input, sound));
    const ChildResult applied = RunChild({CRANZEL_LV2APPLY, "-i", input.string(), "-o", (folder_ / "out.wav").string(),
                                          "-c", "enabled", "0", kCranzelLv2Uri},
                                         folder_, {"LV2_PATH=" + TestLv2Path()});
    ASSERT_TRUE(applied.exited && applied.exitCode == 0) << applied.out << applied.err;
    const auto out = ReadSound(folder_ / "out.wav");
    ASSERT_TRUE(out);
    // Compared with the samples in memory and not with input.wav read back, so writing and reading
    // the files must preserve them too.
    EXPECT_TRUE(SameSamples<float>(out->samples, sound.samples));
}

}  // namespace
}  // namespace cranzel::test
