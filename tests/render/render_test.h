#pragma once
// The fixture of the render tests: a scratch folder per test, which the render runs
// in, the command line put together the way a user types it, and what a render
// should give, compared bit for bit.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "direct_process.h"
#include "scratch_folder.h"
#include "sound_file.h"

namespace cranzel::test {

class RenderTest : public ::testing::Test {
public:
    void SetUp() override { ASSERT_TRUE(scratch_.Valid()); }

    // cranzel-render with these arguments, in the scratch folder, told where the
    // bundle of this build is (unless the arguments name one themselves).
    ChildResult Render(std::vector<std::string> arguments, bool withBundle = true) const {
        arguments.insert(arguments.begin(), CRANZEL_RENDER);
        if (withBundle) {
            arguments.push_back("--bundle");
            arguments.push_back(CRANZEL_BUNDLE_DIR);
        }
        return RunChild(arguments, folder_);
    }

    std::filesystem::path Path(const std::string& name) const { return folder_ / name; }

    // Every name in the scratch folder, hidden ones included.
    std::set<std::string> Files() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder_)) names.insert(entry.path().filename());
        return names;
    }

    // The input sounds the tests render: stereo at 48000 Hz and mono at 44100 Hz, with
    // lengths that leave a short last block.
    void WriteStereoInput(const std::string& name) const {
        ASSERT_TRUE(WriteSound(Path(name), MakeSound(2, 48000, 12345, 1)));
    }
    void WriteMonoInput(const std::string& name) const {
        ASSERT_TRUE(WriteSound(Path(name), MakeSound(1, 44100, 7000, 2)));
    }

    // What rendering `input` of the scratch folder should give: the same input, the
    // same settings, through the bundle driven directly.
    Sound Expected(const std::string& input, const PlainSettings& settings = {}) const {
        const auto in = ReadSound(Path(input));
        EXPECT_TRUE(in);
        std::string error;
        const auto out = in ? ProcessDirectly(*in, settings, error) : std::nullopt;
        EXPECT_TRUE(out) << error;
        return out.value_or(Sound{});
    }

    ScratchFolder scratch_{"cranzel-render-test"};
    const std::filesystem::path folder_ = scratch_.Path();
};

// The run ended normally and well.
inline ::testing::AssertionResult Succeeded(const ChildResult& result) {
    if (result.exited && result.exitCode == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (result.exited ? "exit code " + std::to_string(result.exitCode)
                                                           : "signal " + std::to_string(result.signal))
                                         << "; stderr: " << result.err;
}

// Bit for bit, with the first difference named.
inline ::testing::AssertionResult SameSamples(const Sound& actual, const Sound& expected) {
    if (actual.channels != expected.channels || actual.sampleRate != expected.sampleRate ||
        actual.samples.size() != expected.samples.size())
        return ::testing::AssertionFailure()
               << actual.channels << " channels, " << actual.sampleRate << " Hz, " << actual.Frames()
               << " frames; expected " << expected.channels << ", " << expected.sampleRate << ", " << expected.Frames();
    for (std::size_t i = 0; i < actual.samples.size(); ++i)
        if (std::bit_cast<uint32_t>(actual.samples[i]) != std::bit_cast<uint32_t>(expected.samples[i]))
            return ::testing::AssertionFailure() << "frame " << i / static_cast<std::size_t>(actual.channels)
                                                 << " channel " << i % static_cast<std::size_t>(actual.channels) << ": "
                                                 << actual.samples[i] << ", expected " << expected.samples[i];
    return ::testing::AssertionSuccess();
}

}  // namespace cranzel::test
