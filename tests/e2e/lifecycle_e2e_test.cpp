// The editor's life in a host that keeps running: opened and closed many times it
// leaves no process, descriptor or memory behind, and a browser helper that dies
// leaves the host running and the editor comes back by itself.

#include "e2e_fixture.h"
#include "linux_process_usage.h"
#include "webview/browser_linger.h"

#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cranzel::test {
namespace {

constexpr int kCycles = 20;
// Growth of the host's resident memory over all cycles that still counts as none:
// allocators keep some freed memory for later. A plain build grows by a few dozen
// kilobytes here; a browser session left behind per opening (its buffers, scripts
// and queued messages) would exceed the margin.
constexpr long kRssToleranceKb = 4 * 1024;

// The address sanitizer keeps freed blocks in quarantine (up to 256 MB) to catch late
// uses; for a count of resident memory the host must give them back at once.
std::pair<std::string, std::string> NoQuarantine() {
    const char* options = std::getenv("ASAN_OPTIONS");
    return {"ASAN_OPTIONS", std::string(options ? options : "") + ":quarantine_size_mb=0"};
}

class EditorLifecycle : public EditorEndToEnd {
protected:
    // Opens the editor and waits until the probe page has loaded and spoken.
    bool OpenAndLoad() {
        if (!Open()) return false;
        return ProbeLoaded(WaitForProbe(ProbeLoaded));
    }
    // Closes the editor and waits until the helper's window is gone and no helper is
    // left but the one that stays for the next editor.
    bool CloseAndSettle() {
        if (!Close()) return false;
        return Settle();
    }
    bool Settle() {
        const auto hostWindow = static_cast<Window>(host->Window());
        return x->WaitFor([&] {
            const std::vector<std::string> children = host->Children();
            const bool atMostTheLingering =
                children.empty() || (children.size() == 1 && children[0].find(" Z") == std::string::npos &&
                                     children[0].find("cranzel-webview") != std::string::npos);
            return atMostTheLingering && x->Children(hostWindow).empty();
        });
    }
};

TEST_F(EditorLifecycle, OpeningAndClosingManyTimesLeavesNothingBehind) {
    ASSERT_TRUE(StartHost(ProbeBundle(), {NoQuarantine()}));
    // One round first: whatever the first opening sets up for good is not a leak.
    ASSERT_TRUE(OpenAndLoad());
    ASSERT_TRUE(CloseAndSettle());
    const int descriptors = OpenDescriptors(host->Pid());
    const long resident = ResidentKb(host->Pid());
    ASSERT_GT(descriptors, 0);
    ASSERT_GT(resident, 0);

    ASSERT_EQ(Helpers().size(), 1u);
    const int helper = PidOf(Helpers().front());
    for (int cycle = 0; cycle < kCycles; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_TRUE(OpenAndLoad()) << "title \"" << Title() << "\", host's children "
                                   << ::testing::PrintToString(host->Children()) << ", windows in the host's "
                                   << x->Children(static_cast<Window>(host->Window())).size();
        const std::vector<std::string> helpers = Helpers();
        ASSERT_EQ(helpers.size(), 1u) << "one browser helper for the editor";
        ASSERT_EQ(PidOf(helpers.front()), helper) << "an editor reopened soon after starts in the waiting helper";
        ASSERT_TRUE(CloseAndSettle()) << "the editor left its window or a process behind: "
                                      << ::testing::PrintToString(host->Children());
    }
    EXPECT_EQ(OpenDescriptors(host->Pid()), descriptors);
    EXPECT_LT(ResidentKb(host->Pid()) - resident, kRssToleranceKb)
        << "from " << resident << " kB to " << ResidentKb(host->Pid()) << " kB";

    // Left without an editor, the helper ends after its wait.
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_TRUE(x->WaitFor([&] { return host->Children().empty(); }, platform::kBrowserLinger + kTimeout))
        << ::testing::PrintToString(host->Children());
    EXPECT_GE(std::chrono::steady_clock::now() - closed, platform::kBrowserLinger / 2);
}

TEST_F(EditorLifecycle, AHelperThatDiesLeavesTheHostRunningAndTheEditorComesBack) {
    ASSERT_TRUE(StartHost(ProbeBundle()));
    ASSERT_TRUE(OpenAndLoad());
    const std::vector<std::string> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(PidOf(helpers[0]), SIGKILL), 0);

    // The host goes on, and what it does meanwhile reaches the page that comes back.
    EXPECT_TRUE(host->Command("ping").ok);
    ASSERT_TRUE(host->Command("set 2 0.75").ok);
    const nlohmann::json back =
        WaitForProbe([](const nlohmann::json& s) { return ProbeLoaded(s) && s["values"]["2"] == 0.75; });
    EXPECT_EQ(back["values"]["2"], 0.75) << back.dump();
    ASSERT_EQ(Helpers().size(), 1u);
    EXPECT_NE(PidOf(Helpers().front()), PidOf(helpers.front()));

    // Closing and opening work as ever.
    ASSERT_TRUE(CloseAndSettle());
    ASSERT_TRUE(OpenAndLoad());
    EXPECT_EQ(ProbeState()["values"]["2"], 0.75);
}

}  // namespace
}  // namespace cranzel::test
