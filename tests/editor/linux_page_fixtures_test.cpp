// The page fixtures generator: it writes the description a page load sends and a
// scope snapshot with a waveform and a peak, and reports failures by its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "editor/param_description.h"
#include "file_text.h"
#include "scratch_folder.h"
#include "protocol_plugin.h"

namespace cranzel {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;

// The arguments pass through a shell, so callers quote their paths, and "a b" arrives as two
// arguments.
int RunGenerator(const std::string& arguments) {
    const int status =
        std::system((std::string("'") + CRANZEL_PAGE_FIXTURES_TOOL + "' " + arguments + " 2>/dev/null").c_str());
    // system() returns a wait status, not the exit code: on Linux an exit with 2 comes back as
    // 512. A generator ended by a signal gives -1, which no test expects.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PageFixtures : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Valid()); }
    test::ScratchFolder folder_{"cranzel-page-fixtures"};
    // Initialised from folder_, so it has to stay declared after it.
    const fs::path scratch = folder_.Path();
};

TEST_F(PageFixtures, WritesTheDescriptionAndASnapshotIntoANewFolder) {
    // Neither level exists yet, so the generator has to create both.
    const fs::path out = scratch / "a" / "b";
    ASSERT_EQ(RunGenerator("'" + out.string() + "'"), 0);

    test::ProtocolPlugin plugin;
    EXPECT_EQ(ReadFile(out / "param-description.json"), ParamDescriptionJson(plugin));

    const std::string bytes = ReadFile(out / "scope-snapshot.bin");
    // 512 floats of four bytes take 2048 bytes, and the peak after them makes 2052. They are
    // copied out because a string's buffer need not be aligned for floats.
    ASSERT_EQ(bytes.size(), 2052u);
    float points[512];
    float peak = 0.0f;
    std::memcpy(points, bytes.data(), sizeof points);
    std::memcpy(&peak, bytes.data() + 2048, sizeof peak);
    float low = points[0], high = points[0];
    for (const float p : points) {
        // Comparisons with NaN are false, so min and max could let one slip by unnoticed.
        ASSERT_TRUE(std::isfinite(p));
        low = std::min(low, p);
        high = std::max(high, p);
    }
    EXPECT_GT(high - low, 0.5f) << "a waveform to look at";
    EXPECT_GT(peak, 0.5f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GE(peak, std::max(std::fabs(low), std::fabs(high))) << "the peak covers the points";

    // The same files again: the plug-in's output is deterministic.
    const std::string first = bytes;
    // The second run also finds the files in place and has to overwrite them.
    ASSERT_EQ(RunGenerator("'" + out.string() + "'"), 0);
    EXPECT_EQ(ReadFile(out / "scope-snapshot.bin"), first);
}

TEST_F(PageFixtures, FailuresAreReportedByTheExitStatus) {
    // Status 2 means a wrong number of arguments; 1 means the output could not be written.
    EXPECT_EQ(RunGenerator(""), 2);
    EXPECT_EQ(RunGenerator("a b"), 2);
    std::ofstream(scratch / "file") << "x";
    EXPECT_EQ(RunGenerator("'" + (scratch / "file").string() + "'"), 1) << "a file where the folder should be";
}

}  // namespace
}  // namespace cranzel
