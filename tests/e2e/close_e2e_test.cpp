// Ending editors whichever side goes first, with one editor open or three sharing the
// helper: the host closes each editor and destroys its window at once, or destroys
// its windows with the editors still in them (as a host closing a session does) and
// closes the editors after. The host's standard error, which the helper shares, holds
// not one warning or critical of the helper's toolkit (the fixture checks it after
// every test; here the helper has also ended, so it has written all it would), and
// the host ends cleanly.

#include "e2e_fixture.h"
#include "toolkit_complaints.h"

namespace cranzel::test {
namespace {

struct CloseCase {
    const char* name;
    int editors;
    bool windowFirst;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class EditorClose : public EditorEndToEnd, public ::testing::WithParamInterface<CloseCase> {
protected:
    // Room for three editor windows side by side.
    EditorClose() {
        screenWidth = 2048;
        screenHeight = 1280;
    }
};

TEST_P(EditorClose, TheHelperSaysNothingWhicheverSideGoesFirst) {
    const CloseCase c = GetParam();
    ASSERT_TRUE(StartHost(ProbeBundle(), {}, {"--instances", std::to_string(c.editors)}));
    for (int n = 1; n <= c.editors; ++n) ASSERT_TRUE(OpenAndLoad(n)) << "editor " << n;
    ASSERT_EQ(Helpers().size(), 1u);

    for (int n = 1; n <= c.editors; ++n) {
        const std::string instance = "@" + std::to_string(n) + " ";
        if (!c.windowFirst) {
            ASSERT_TRUE(host->Command(instance + "close").ok);
        }
        ASSERT_TRUE(host->Command(instance + "drop").ok);
    }
    EXPECT_TRUE(host->Command("ping").ok);
    const auto status = QuitHostAndHelpers();
    ASSERT_TRUE(status.has_value()) << "the host did not quit";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the host ended with status " << *status;
    host.reset();
    EXPECT_EQ(ToolkitComplaints(HostErrors()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Orders, EditorClose,
                         ::testing::Values(CloseCase{"OneEditorFirst", 1, false}, CloseCase{"OneWindowFirst", 1, true},
                                           CloseCase{"ThreeEditorsFirst", 3, false},
                                           CloseCase{"ThreeWindowsFirst", 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace cranzel::test
