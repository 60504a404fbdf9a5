// The one WebView2 environment the editors of a UI thread share: started once, also
// for editors that open while it starts, each editor with a controller of its own;
// kept for the linger after the last editor closes and released after it; a start
// that failed is tried again by the next editor.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "webview/win_web_view_environment.h"
#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using fake_webview2::EnvironmentAnswer;

// Long enough to open another editor or look at the halfway point while the environment is still
// held, and short enough to wait out in a test.
constexpr std::chrono::milliseconds kLinger{300};

// Two editors, each in a window of its own.
class SharedEnvironment : public WinBrowserTest {
protected:
    void SetUp() override {
        WinBrowserTest::SetUp();
        // A skip or a failed assertion in the base SetUp only returns from that function. Without
        // this check the code below would go on with a fixture that is only partly set up.
        if (IsSkipped() || HasFatalFailure()) return;
        // Must follow the base SetUp, which sets the linger to zero.
        platform::SetWebViewEnvironmentLinger(kLinger);
        secondParent = CreateWindowExW(0, L"STATIC", L"Cranzel second editor", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 700,
                                       nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(secondParent, nullptr);
        second = std::make_unique<RecordingWebView>();
    }
    // The second editor goes before its window, and both go before the base TearDown. That one
    // pumps until no environment is held, and an editor still open would keep it waiting until the
    // timeout.
    void TearDown() override {
        second.reset();
        if (secondParent) DestroyWindow(secondParent);
        WinBrowserTest::TearDown();
    }

    // Counts the log entries that begin with the call's name; each comparison adds 0 or 1. These
    // are attempts, so a start that fails counts here but not in EnvironmentsCreated().
    int EnvironmentStarts() const {
        int starts = 0;
        for (const std::string& call : fake->Calls())
            starts += call.rfind("CreateCoreWebView2EnvironmentWithOptions(", 0) == 0;
        return starts;
    }
    // Both editors are opened before this function runs the loop, so neither is waited for alone.
    // The counts must be exactly 1, which suits only views that have not been ready before.
    bool OpenBothAndWaitReady() {
        view->OpenBrowser(parent);
        second->OpenBrowser(secondParent);
        return PumpUntil([&] { return view->Count("ready") == 1 && second->Count("ready") == 1; });
    }

    HWND secondParent = nullptr;
    std::unique_ptr<RecordingWebView> second;
};

TEST_F(SharedEnvironment, TwoEditorsStartOneEnvironmentAndEachMakesItsOwnController) {
    ASSERT_TRUE(OpenAndWaitReady());
    second->OpenBrowser(secondParent);
    ASSERT_TRUE(PumpUntil([&] { return second->Count("ready") == 1; }));
    EXPECT_EQ(EnvironmentStarts(), 1);
    EXPECT_EQ(fake->EnvironmentsCreated(), 1);
    // Each entry is the number of the environment a controller was made from, in order of
    // creation: two controllers, both from the first.
    EXPECT_EQ(fake->ControllerSources(), (std::vector<int>{1, 1}));
    EXPECT_TRUE(view->Browser().BrowserExists());
    EXPECT_TRUE(second->Browser().BrowserExists());
}

struct ClosingOne {
    const char* name;
    bool firstCloses;  // else the second
};

// GoogleTest finds this overload by the argument's type and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const ClosingOne& c, std::ostream* out) { *out << c.name; }

class ClosingOneEditor : public SharedEnvironment, public ::testing::WithParamInterface<ClosingOne> {};

TEST_P(ClosingOneEditor, LeavesTheOtherWorking) {
    ASSERT_TRUE(OpenBothAndWaitReady());
    // Both roles are references to the fixture's views, so the same checks run whichever editor
    // closes. With TheFirst, `view` closes and `second` stays.
    RecordingWebView& closing = GetParam().firstCloses ? *view : *second;
    RecordingWebView& staying = GetParam().firstCloses ? *second : *view;
    closing.CloseBrowser();
    EXPECT_FALSE(closing.Browser().BrowserExists());
    ASSERT_TRUE(staying.Browser().BrowserExists());

    EXPECT_TRUE(fake->RaiseWebMessage(L"{\"msg\":\"still here\"}"));
    EXPECT_EQ(staying.Texts("message"), (std::vector<std::string>{"{\"msg\":\"still here\"}"}));
    EXPECT_EQ(closing.Count("message"), 0);
    bool completed = false;
    // The value of the script does not matter here, only that its completion still reaches the
    // open editor.
    staying.RunScript("1", [&](const std::string&) { completed = true; });
    EXPECT_TRUE(PumpUntil([&] { return completed; }));
    staying.NavigateToFile("C:\\b\\web\\index.html");
    EXPECT_TRUE(PumpUntil([&] { return staying.Count("loaded") == 1; }));
    EXPECT_EQ(fake->EnvironmentsHeld(), 1) << "the open editor keeps the environment";
}

INSTANTIATE_TEST_SUITE_P(SharedEnvironment, ClosingOneEditor,
                         ::testing::Values(ClosingOne{"TheFirst", true}, ClosingOne{"TheSecond", false}),
                         [](const ::testing::TestParamInfo<ClosingOne>& info) { return std::string(info.param.name); });

// Takes the environment through both ends of the linger: a reopening inside it reuses environment
// 1, and an opening after it has run out gets environment 2.
TEST_F(SharedEnvironment, OutlivesTheLastEditorForTheLingerAndThenGoes) {
    ASSERT_TRUE(OpenAndWaitReady());
    view->CloseBrowser();
    EXPECT_EQ(fake->EnvironmentsHeld(), 1);

    // An editor opened within the linger skips the start.
    second->OpenBrowser(secondParent);
    ASSERT_TRUE(PumpUntil([&] { return second->Count("ready") == 1; }));
    EXPECT_EQ(EnvironmentStarts(), 1);
    EXPECT_EQ(fake->ControllerSources(), (std::vector<int>{1, 1}));

    // Its close starts the linger afresh; a timer never fires early.
    second->CloseBrowser();
    // Half the linger is 150 ms, so the release is not yet due. The wait after it ends as soon as
    // the release happens, within the default timeout of 5 seconds.
    PumpFor(kLinger / 2);
    EXPECT_EQ(fake->EnvironmentsHeld(), 1);
    ASSERT_TRUE(PumpUntil([&] { return fake->EnvironmentsHeld() == 0; })) << "not released after the linger";

    // The next editor starts a new one.
    view->OpenBrowser(parent);
    // The view keeps its events over a close, so the ready event of its first opening is still
    // counted and the new one makes two.
    ASSERT_TRUE(PumpUntil([&] { return view->Count("ready") == 2; }));
    EXPECT_EQ(EnvironmentStarts(), 2);
    EXPECT_EQ(fake->EnvironmentsCreated(), 2);
    EXPECT_EQ(fake->ControllerSources(), (std::vector<int>{1, 1, 2}));
}

TEST_F(SharedEnvironment, EditorsOpeningWhileItStartsShareTheStart) {
    // With completions held, the first start cannot finish before the second editor asks, so the
    // overlap does not depend on timing.
    fake->Settings().holdCompletions = true;
    view->OpenBrowser(parent);
    second->OpenBrowser(secondParent);
    // Checked before the release: the second editor has already asked by now and must have joined
    // the pending start.
    EXPECT_EQ(EnvironmentStarts(), 1);
    fake->ReleaseCompletions();
    ASSERT_TRUE(PumpUntil([&] { return view->Count("ready") == 1 && second->Count("ready") == 1; }));
    EXPECT_EQ(fake->EnvironmentsCreated(), 1);
    EXPECT_EQ(fake->ControllerSources(), (std::vector<int>{1, 1}));
}

struct ClosingWhileStarting {
    const char* name;
    bool firstCloses;
    bool secondCloses;
};

void PrintTo(const ClosingWhileStarting& c, std::ostream* out) { *out << c.name; }

class ClosingWhileItStarts : public SharedEnvironment, public ::testing::WithParamInterface<ClosingWhileStarting> {};

// The environment must still arrive in each case, even when both editors have closed, but only an
// editor that is still open may get a controller and a ready event.
TEST_P(ClosingWhileItStarts, CancelsOnlyTheClosingEditorsPart) {
    const ClosingWhileStarting& c = GetParam();
    fake->Settings().holdCompletions = true;
    view->OpenBrowser(parent);  // this one's claim started the environment
    second->OpenBrowser(secondParent);
    if (c.firstCloses) view->CloseBrowser();
    if (c.secondCloses) second->CloseBrowser();
    fake->ReleaseCompletions();
    ASSERT_TRUE(PumpUntil([&] { return fake->EnvironmentsCreated() == 1; }));
    // The editors left open, one controller for each: TheFirst gives 0 + 1 = 1, TheSecond 1 + 0 =
    // 1, and Both 0 + 0 = 0.
    const int open = (c.firstCloses ? 0 : 1) + (c.secondCloses ? 0 : 1);
    ASSERT_TRUE(PumpUntil([&] { return static_cast<int>(fake->ControllerSources().size()) == open; }));
    // In the case Both the wait above holds at once with zero controllers. This extra time lets an
    // unwanted controller or ready event turn up before the checks below.
    PumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(view->Count("ready"), c.firstCloses ? 0 : 1);
    EXPECT_EQ(second->Count("ready"), c.secondCloses ? 0 : 1);
    EXPECT_EQ(static_cast<int>(fake->ControllerSources().size()), open) << "a controller for a closed editor";
    // With no editor left the environment that arrived lingers, then goes (teardown).
    EXPECT_EQ(fake->EnvironmentsHeld(), 1);
}

INSTANTIATE_TEST_SUITE_P(SharedEnvironment, ClosingWhileItStarts,
                         ::testing::Values(ClosingWhileStarting{"TheFirst", true, false},
                                           ClosingWhileStarting{"TheSecond", false, true},
                                           ClosingWhileStarting{"Both", true, true}),
                         [](const ::testing::TestParamInfo<ClosingWhileStarting>& info) {
                             return std::string(info.param.name);
                         });

struct FailedStart {
    const char* name;
    EnvironmentAnswer answer;
    int startsForTwoEditors;  // a start that fails at once is tried by each editor
};

void PrintTo(const FailedStart& c, std::ostream* out) { *out << c.name; }

class AFailedStart : public SharedEnvironment, public ::testing::WithParamInterface<FailedStart> {};

// Both editors meet the same failure, then the fake is set to succeed and only the first opens
// again. Its success must not reach the second, which made no new attempt.
TEST_P(AFailedStart, IsToldToEveryWaitingEditorAndTriedAgainByTheNext) {
    fake->Settings().environment = GetParam().answer;
    view->OpenBrowser(parent);
    second->OpenBrowser(secondParent);
    // A failed start gives the views no event to wait for, so the loop runs for a fixed time.
    PumpFor(std::chrono::milliseconds(100));
    EXPECT_EQ(EnvironmentStarts(), GetParam().startsForTwoEditors);
    EXPECT_TRUE(view->events.empty());
    EXPECT_TRUE(second->events.empty());
    EXPECT_EQ(fake->EnvironmentsCreated(), 0);

    fake->Settings().environment = EnvironmentAnswer::kEnvironment;
    view->CloseBrowser();
    ASSERT_TRUE(OpenAndWaitReady());
    // Exactly one more attempt than before: 2 in total for NoEnvironment and 3 for NoRuntime.
    EXPECT_EQ(EnvironmentStarts(), GetParam().startsForTwoEditors + 1);
    EXPECT_TRUE(second->events.empty()) << "an editor whose start failed stays empty until it opens again";
}

// With kNothing the second editor shares the first one's start, so one attempt serves both. With
// kNoCall the start is over before the second editor asks, so each makes its own.
INSTANTIATE_TEST_SUITE_P(SharedEnvironment, AFailedStart,
                         ::testing::Values(FailedStart{"NoEnvironment", EnvironmentAnswer::kNothing, 1},
                                           FailedStart{"NoRuntime", EnvironmentAnswer::kNoCall, 2}),
                         [](const ::testing::TestParamInfo<FailedStart>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace cranzel::test
