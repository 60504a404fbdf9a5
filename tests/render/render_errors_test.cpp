// cranzel-render given something it cannot do: it says so in one line that names the
// problem, ends with a non-zero exit code instead of a crash, leaves its inputs as
// they were and leaves no output behind, not even a half-written one.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "damaged_sound.h"
#include "render_test.h"

namespace cranzel::test {
namespace {
namespace fs = std::filesystem;

class RenderErrors : public RenderTest {
public:
    // Parent folders are made first, so a name may lie deep inside a bundle. The stream is a
    // temporary that closes at the end of its statement, so the whole text is in the file before a
    // render starts.
    void WriteText(const std::string& name, const std::string& text) const {
        fs::create_directories(Path(name).parent_path());
        std::ofstream(Path(name)) << text;
    }

    // Every file below the scratch folder with its contents.
    std::map<std::string, std::string> Snapshot() const {
        // Folders are entered too, with empty contents, so one made or removed by a render shows
        // up as a difference. Only names and contents are recorded, not permissions or times.
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder_)) {
            std::ostringstream bytes;
            if (entry.is_regular_file()) bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
            files[fs::relative(entry.path(), folder_).string()] = bytes.str();
        }
        return files;
    }

    // What differs between two snapshots, by name.
    static ::testing::AssertionResult Unchanged(const std::map<std::string, std::string>& before,
                                                const std::map<std::string, std::string>& after) {
        // The first pass goes over the later snapshot and finds what is new or changed; names that
        // are gone appear only in the earlier one, hence the second pass. Every difference is
        // collected, so one failure message lists them all.
        std::string changes;
        for (const auto& [name, bytes] : after) {
            const auto old = before.find(name);
            if (old == before.end())
                changes += " made " + name + ";";
            else if (old->second != bytes)
                changes += " changed " + name + ";";
        }
        for (const auto& [name, bytes] : before)
            if (!after.count(name)) changes += " removed " + name + ";";
        if (changes.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << changes;
    }

    // Empties the scratch folder but keeps the folder itself, which the next render runs in. A
    // read-only file goes too, since on Linux deleting depends on the rights of the folder, not of
    // the file.
    void Clear() const {
        for (const auto& entry : fs::directory_iterator(folder_)) fs::remove_all(entry.path());
    }
};

// One row of the table: prepare fills the emptied scratch folder, then the render runs there with
// the arguments. withBundle is false in the rows that pass their own --bundle, as Render would
// otherwise append a second one.
struct ErrorCase {
    const char* what;
    std::function<void(const RenderErrors&)> prepare;
    std::vector<std::string> arguments;
    const char* message;  // what the one line must say
    bool withBundle = true;
};

TEST_F(RenderErrors, SayWhatIsWrongInOneLineAndWriteNothing) {
    const auto stereo = [](const RenderErrors& t) { t.WriteStereoInput("in.wav"); };
    const auto nothing = [](const RenderErrors&) {};
    const ErrorCase cases[] = {
        {"a missing input file", nothing, {"nothere.wav", "-o", "out.wav"}, "no such input file: nothere.wav"},
        {"a text file named .wav",
         [](const RenderErrors& t) { t.WriteText("notes.wav", "just some notes\n"); },
         {"notes.wav", "-o", "out.wav"},
         "cannot read notes.wav"},
        {"a folder as input",
         [](const RenderErrors& t) { fs::create_directory(t.Path("takes")); },
         {"takes", "-o", "out.wav"},
         "input is a folder"},
        {"a file with three channels",
         [](const RenderErrors& t) { ASSERT_TRUE(WriteSound(t.Path("three.wav"), MakeSound(3, 48000, 2000, 5))); },
         {"three.wav", "-o", "out.wav"},
         "three.wav has 3 channels"},
        {"an unknown parameter",
         stereo,
         {"in.wav", "-o", "out.wav", "--set", "Wobble=3"},
         "unknown parameter 'Wobble'"},
        {"a value above its range", stereo, {"in.wav", "-o", "out.wav", "--set", "Mix=150"}, "outside its range"},
        {"a ramp below its range",
         stereo,
         {"in.wav", "-o", "out.wav", "--ramp", "Downsample=-5:100"},
         "outside its range"},
        {"a value that is no number", stereo, {"in.wav", "-o", "out.wav", "--set", "Mix=loud"}, "is not a number"},
        {"a hexadecimal value", stereo, {"in.wav", "-o", "out.wav", "--set", "Mix=0x10"}, "'0x10' is not a number"},
        {"the word inf", stereo, {"in.wav", "-o", "out.wav", "--set", "Mix=inf"}, "'inf' is not a number"},
        {"the word nan in a ramp", stereo, {"in.wav", "-o", "out.wav", "--ramp", "Mix=0:nan"}, "'nan' is not a number"},
        {"a number too large for a double",
         stereo,
         {"in.wav", "-o", "out.wav", "--set", "Mix=1e999"},
         "'1e999' is not a number"},
        {"a value just above its range, shown as given",
         stereo,
         {"in.wav", "-o", "out.wav", "--set", "Mix=100.0000001"},
         "Mix=100.0000001 is outside its range 0 to 100"},
        {"a ramp end just below its range, shown as given",
         stereo,
         {"in.wav", "-o", "out.wav", "--ramp", "Volume=50:-0.000001"},
         "Volume=-0.000001 is outside its range"},
        {"a folder that is not a bundle",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             fs::create_directory(t.Path("plugins"));
         },
         {"in.wav", "-o", "out.wav", "--bundle", "plugins"},
         "not a VST 3 bundle",
         false},
        {"a bundle folder without a module",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             // The outer shape of a bundle is there, but no folder holds a module.
             fs::create_directories(t.Path("Fake.vst3/Contents/Resources"));
         },
         {"in.wav", "-o", "out.wav", "--bundle", "Fake.vst3"},
         "not a VST 3 bundle",
         false},
        {"a bundle whose module is no library",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             // The file sits where a Linux bundle keeps its module, so the refusal expected here
             // comes from loading it and not from the shape of the folder.
             t.WriteText("Fake.vst3/Contents/x86_64-linux/Fake.so", "not a shared object\n");
         },
         {"in.wav", "-o", "out.wav", "--bundle", "Fake.vst3"},
         "cannot load",
         false},
        {"a file named like a bundle",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             t.WriteText("Cranzel.vst3", "");
         },
         {"in.wav", "-o", "out.wav", "--bundle", "Cranzel.vst3"},
         "not a VST 3 bundle",
         false},
        {"a bundle path that does not exist",
         stereo,
         {"in.wav", "-o", "out.wav", "--bundle", "Gone.vst3"},
         "no such VST 3 bundle",
         false},
        {"an unsupported output format", stereo, {"in.wav", "-o", "out.mp3"}, "unsupported output format '.mp3'"},
        {"the input as output", stereo, {"in.wav", "-o", "in.wav"}, "would overwrite the input"},
        {"the input as output by another name", stereo, {"in.wav", "-o", "./in.wav"}, "would overwrite the input"},
        {"an output folder that does not exist",
         stereo,
         {"in.wav", "-o", "missing/out.wav"},
         "cannot create a file in"},
        {"an unknown option", stereo, {"in.wav", "--loud"}, "unknown option '--loud'"},
        {"a read-only output file",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             t.WriteText("out.wav", "a take to keep");
             // fs::permissions replaces all permission bits by default, so naming only the read
             // bits takes the owner's write permission away.
             fs::permissions(t.Path("out.wav"), fs::perms::owner_read | fs::perms::group_read);
         },
         {"in.wav", "-o", "out.wav"},
         "the output file is read-only: out.wav"},
        {"an AIFF output past 4 GiB",
         [](const RenderErrors& t) {
             ASSERT_TRUE(WriteSound(t.Path("long.wav"), MakeSound(1, 48000, 2000, 6)));
             // The header now claims 4294967280 bytes, or 1073741820 mono frames of 4 bytes,
             // though the file holds 2000. As stereo float that would be about 8.6 GB of output,
             // so the refusal has to follow from the claimed length.
             ASSERT_TRUE(ClaimDataBytes(t.Path("long.wav"), 0xFFFFFFF0u));
         },
         {"long.wav", "-o", "out.aiff"},
         "past the 4 GiB an AIFF file can describe"},
        {"a failed render over an earlier result",
         [](const RenderErrors& t) {
             t.WriteStereoInput("in.wav");
             // The old contents are part of the snapshot, so the run must leave them as they are
             // even though out.wav is its own output.
             t.WriteText("out.wav", "the result of an earlier render");
         },
         {"in.wav", "-o", "out.wav", "--set", "Volume=101"},
         "outside its range"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one scratch folder and reuse names such as in.wav and out.wav, so files
        // of the case before, the read-only one included, must go first.
        Clear();
        // A failed ASSERT inside prepare returns from that lambda only: the failure is recorded,
        // but the case still runs.
        c.prepare(*this);
        // Taken after prepare, so that only what the render does counts as a change.
        const auto before = Snapshot();

        const ChildResult result = Render(c.arguments, c.withBundle);

        EXPECT_TRUE(result.exited) << "ended by signal " << result.signal << "; stderr: " << result.err;
        EXPECT_NE(result.exitCode, 0);
        EXPECT_EQ(result.out, "");
        // Has to stop here on empty text: find would give npos, and size() - 1 would wrap around
        // to the same value, so the one-line check below would pass.
        ASSERT_FALSE(result.err.empty());
        // The first newline must also be the last character, which rules out both a second line
        // and a missing line end.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
        // rfind with position 0 looks only at the start of the text, so this is a prefix check.
        EXPECT_EQ(result.err.rfind("cranzel-render: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        EXPECT_TRUE(Unchanged(before, Snapshot()));
    }
}

}  // namespace
}  // namespace cranzel::test
