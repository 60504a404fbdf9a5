// Several editors of one module in one host process: one helper serves them all, and
// each editor's page, messages, scripts, downloads and closing stay its own. The
// helper lingers after the last editor and then ends; a helper that dies is replaced
// and every open editor comes back in the new one, with a notice meanwhile; pages
// whose process ends come back by themselves, in one process, and a page that hangs,
// starves the others or takes too much memory is ended and shown again.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "browser_fixture.h"
#include "linux_process_usage.h"
#include "file_text.h"
#include "platform/linux_child_reaper.h"
#include "webview/linux_helper_notice.h"
#include "webview/linux_shared_helper.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

// How long pages may take to come back from a process that was ended for a hang: the
// hang is judged at 10 s, and a fresh view the engine never starts to load (it happens
// now and then, its process spinning) is ended 10 s later in turn; on a loaded machine,
// under a sanitizer, each step takes longer.
constexpr std::chrono::milliseconds kAfterAHang = 60s;

// A second editor beside the fixture's: its own owner, window and page folder.
struct OtherEditor {
    std::unique_ptr<X11ParentWindow> parent = std::make_unique<X11ParentWindow>(640, 400);
    std::unique_ptr<RecordingWebView> view = std::make_unique<RecordingWebView>();
};

class SharedHelper : public BrowserTest {
protected:
    void TearDown() override {
        if (other.view) other.view->CloseBrowser();
        other = {};
        BrowserTest::TearDown();
    }

    // Opens the second editor and waits until it is ready.
    bool OpenOther() {
        const int before = other.view->Count("ready");
        other.view->Browser().SetHelperPath(CRANZEL_WEBVIEW_HELPER);
        other.view->OpenBrowser(other.parent->Handle());
        return WaitFor([&] { return other.view->Count("ready") > before; });
    }

    // Shows the page file `page` in `editor` and waits for its next load.
    bool Show(RecordingWebView& editor, const std::filesystem::path& page) {
        const int before = editor.Count("loaded");
        editor.NavigateToFile(page.string());
        return WaitFor([&] { return editor.Count("loaded") > before; });
    }

    // The value `script` gives in `editor`'s page, or nothing.
    std::optional<std::string> EvaluateIn(RecordingWebView& editor, const std::string& script) {
        auto result = std::make_shared<std::optional<std::string>>();
        editor.RunScript(script, [result](const std::string& json) { *result = json; });
        WaitFor([&] { return result->has_value(); });
        return *result;
    }

    // A page of its own for the second editor: it says `name` when it has loaded.
    std::filesystem::path WriteOtherPage(const std::string& name) {
        const std::filesystem::path otherFolder = scratch / "other";
        std::filesystem::create_directories(otherFolder);
        std::ofstream(otherFolder / "index.html")
            << "<!doctype html><html><body><p id='out'>" << name << "</p><script>IPlugSendMsg({msg: 'boot', name: '"
            << name << "'});</script></body></html>";
        return otherFolder / "index.html";
    }

    // The helper's web processes now (zombies included).
    std::vector<pid_t> WebProcesses(pid_t helper) {
        std::vector<pid_t> pids;
        for (const ListedProcess& process : ChildrenNamed(helper, "WebKitWebProces")) pids.push_back(process.pid);
        return pids;
    }
    // The helper's web processes that run (not ended, or ending).
    std::vector<pid_t> RunningWebProcesses(pid_t helper) {
        std::vector<pid_t> pids;
        for (const ListedProcess& process : ChildrenNamed(helper, "WebKitWebProces"))
            if (process.state != 'Z' && process.state != 'X') pids.push_back(process.pid);
        return pids;
    }
    // Waits until both editors' pages have loaded once more than `loads` says, and
    // their owners heard it; false after `timeout`.
    bool BothLoadedAgain(std::pair<int, int> loads, std::chrono::milliseconds timeout = kTimeout) {
        return WaitFor(
            [&] { return view->Count("loaded") > loads.first && other.view->Count("loaded") > loads.second; }, timeout);
    }
    std::pair<int, int> Loads() { return {view->Count("loaded"), other.view->Count("loaded")}; }
    // Both pages answer, each with its own document.
    void ExpectBothPagesAnswer() {
        EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
        EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out').textContent"), "\"second\"");
    }

    OtherEditor other;
};

TEST_F(SharedHelper, EditorsShareOneHelperAndEachHasItsOwnPageAndMessages) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    const int helper = view->Browser().HelperProcessId();
    ASSERT_GT(helper, 0);
    EXPECT_EQ(other.view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(ChildrenNamed(getpid(), "cranzel-webview").size(), 1u);

    // Each page from its own folder, each boot message to its own owner only.
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    ASSERT_TRUE(WaitFor([&] { return other.view->Count("message") == 1; }));
    EXPECT_NE(other.view->Texts("message").front().find("\"second\""), std::string::npos);
    EXPECT_EQ(view->Count("message"), 1);  // the fixture page's own boot, nothing more
    EXPECT_EQ(EvaluateIn(*view, "document.getElementById('out').textContent"), "\"page\"");
    EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out').textContent"), "\"second\"");

    // A message posted in one page reaches its owner alone.
    view->events.clear();
    other.view->events.clear();
    EvaluateIn(*view, "IPlugSendMsg('from the first'); 0");
    EvaluateIn(*other.view, "IPlugSendMsg('from the second'); 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 1 && other.view->Count("message") == 1; }));
    loop->RunFor(100ms);
    EXPECT_EQ(view->Texts("message"), std::vector<std::string>{"\"from the first\""});
    EXPECT_EQ(other.view->Texts("message"), std::vector<std::string>{"\"from the second\""});

    // So does a download's question.
    view->allowDownload = false;
    EvaluateIn(*view,
               "{ const a = document.createElement('a');"
               "a.href = URL.createObjectURL(new Blob(['abc'], {type: 'text/csv'}));"
               "a.download = 'values.csv'; document.body.appendChild(a); a.click(); } 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("failed") == 1; }));
    EXPECT_EQ(view->Texts("downloadType"), std::vector<std::string>{"text/csv"});
    EXPECT_EQ(other.view->Count("downloadType") + other.view->Count("failed"), 0);
}

TEST_F(SharedHelper, ClosingOneEditorLeavesTheOthersWorking) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    const int helper = view->Browser().HelperProcessId();

    other.view->CloseBrowser();
    EXPECT_FALSE(other.view->Browser().BrowserExists());
    EXPECT_EQ(EvaluateIn(*view, "document.getElementById('out').textContent"), "\"page\"");
    view->events.clear();
    EvaluateIn(*view, "IPlugSendMsg('still here'); 0");
    EXPECT_TRUE(WaitForMessage("still here"));
    EXPECT_EQ(view->Browser().HelperProcessId(), helper);

    // The closed one opens again in the same helper.
    ASSERT_TRUE(OpenOther());
    EXPECT_EQ(other.view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(EvaluateIn(*other.view, "'again'"), "\"again\"");
}

TEST_F(SharedHelper, TheHelperLingersAfterTheLastEditorThenEnds) {
    platform::SetHelperLingerForTesting(3s);
    ASSERT_TRUE(OpenAndWaitReady());
    const int helper = view->Browser().HelperProcessId();
    view->CloseBrowser();
    EXPECT_EQ(platform::ChildrenAwaitingReap(), 1) << "the helper stays a while for the next editor";

    // Reopened within the wait, the editor starts in the same helper.
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_EQ(view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(Evaluate("'warm'"), "\"warm\"");

    // Then it ends by itself, without the run loop.
    view->CloseBrowser();
    const auto closed = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForHelpersReaped());
    EXPECT_GE(std::chrono::steady_clock::now() - closed, 2s);
}

// The helper keeps a view ready for the next editor, in the web process the pages
// share: an editor reopened while the helper waits starts in that same process, in a
// view that has shown nothing before its page.
TEST_F(SharedHelper, AnEditorReopenedWhileTheHelperWaitsStartsInTheSameWebProcess) {
    platform::SetHelperLingerForTesting(3s);
    ASSERT_TRUE(OpenStandardPage());
    const int helper = view->Browser().HelperProcessId();
    loop->RunFor(2s);  // time for the view kept ready to be made
    const std::vector<pid_t> processes = WebProcesses(helper);
    ASSERT_EQ(processes.size(), 1u) << "the view kept ready joins the pages' process";
    view->CloseBrowser();
    loop->RunFor(500ms);

    ASSERT_TRUE(OpenStandardPage());
    EXPECT_EQ(view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(WebProcesses(helper), processes);
    EXPECT_EQ(Evaluate("history.length"), "1");
    view->events.clear();
    EvaluateIn(*view, "IPlugSendMsg('its own'); 0");
    EXPECT_TRUE(WaitForMessage("its own"));
}

// Whether `window` shows the plug-in's notice saying `text`.
bool ShowsNotice(const X11ParentWindow& window, const char* text) {
    for (const X11ParentWindow::Child& child : window.Children())
        if (child.name == text && child.viewable) return true;
    return false;
}

// A helper that dies takes every editor's browser along: each editor says so at once
// over its area, drawn by the plug-in, and comes back by itself in one new helper.
TEST_F(SharedHelper, AHelperThatDiesIsReplacedAndEveryEditorComesBackByItself) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    const std::filesystem::path otherPage = WriteOtherPage("second");
    ASSERT_TRUE(Show(*other.view, otherPage));
    const int helper = view->Browser().HelperProcessId();
    const int readies = view->Count("ready");
    const int otherReadies = other.view->Count("ready");
    bool lateCompletion = false;
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    view->RunScript("1", [&](const std::string&) { lateCompletion = true; });

    constexpr const char* kRestarting = platform::HelperNotice::kRestartingText;
    EXPECT_TRUE(WaitFor([&] { return ShowsNotice(*parent, kRestarting) && ShowsNotice(*other.parent, kRestarting); }));
    ASSERT_TRUE(WaitFor([&] { return view->Count("ready") > readies && other.view->Count("ready") > otherReadies; }))
        << "no editor came back";
    const int successor = view->Browser().HelperProcessId();
    EXPECT_GT(successor, 0);
    EXPECT_NE(successor, helper);
    EXPECT_EQ(other.view->Browser().HelperProcessId(), successor) << "both in one new helper";

    // The owners show their pages again, as the plug-in does when its browser is
    // ready; with the pages the notices go.
    ASSERT_TRUE(Navigate());
    ASSERT_TRUE(Show(*other.view, otherPage));
    ExpectBothPagesAnswer();
    EXPECT_TRUE(
        WaitFor([&] { return !ShowsNotice(*parent, kRestarting) && !ShowsNotice(*other.parent, kRestarting); }));
    EXPECT_FALSE(lateCompletion) << "a script of the browser that died was answered";
}

// A helper that dies again and again is started at most once per pause, and no more
// after a few that ended young; the notice stays then, and says so.
TEST_F(SharedHelper, AHelperThatKeepsDyingIsGivenUpWithTheNoticeLeftUp) {
    const std::filesystem::path starts = scratch / "starts.txt";
    const std::filesystem::path dying = scratch / "dying-helper";
    // It lives a moment, as a helper that crashes soon after its start does: one that is
    // gone before the opening's packet reaches it is replaced at once, once, by design.
    std::ofstream(dying) << "#!/bin/sh\ndate +%s%N >> '" << starts.string() << "'\nsleep 0.5\n";
    std::filesystem::permissions(dying, std::filesystem::perms::owner_all);
    view->Browser().SetHelperPath(dying.string());
    view->OpenBrowser(parent->Handle());

    ASSERT_TRUE(WaitFor([&] { return ShowsNotice(*parent, platform::HelperNotice::kGivenUpText); }))
        << ::testing::PrintToString(ReadFile(starts));
    loop->RunFor(2500ms);  // and nothing more is started
    std::vector<long long> startedNs;
    std::ifstream lines(starts);
    for (long long ns = 0; lines >> ns;) startedNs.push_back(ns);
    ASSERT_EQ(startedNs.size(), 1u + platform::kMostHelperRestarts) << "the opening and the restarts";
    for (std::size_t i = 1; i < startedNs.size(); ++i)
        EXPECT_GE(startedNs[i] - startedNs[i - 1], 500'000'000) << "restart " << i << " came too soon";
    EXPECT_EQ(view->Count("ready"), 0);
    // Over the whole area (the owner set no bounds); its pixels are checked end to end,
    // where the test has a display to itself.
    const std::vector<X11ParentWindow::Child> shown = parent->Children();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.front().width, 1024);
    EXPECT_EQ(shown.front().height, 627);

    // Closing takes the notice away; the next opening tries afresh.
    view->CloseBrowser();
    EXPECT_TRUE(WaitFor([&] { return parent->Children().empty(); }));
    view->Browser().SetHelperPath(CRANZEL_WEBVIEW_HELPER);
    EXPECT_TRUE(OpenAndWaitReady());
}

// The pages share one web process: when it ends, every page comes back by itself.
TEST_F(SharedHelper, PagesWhoseProcessEndsComeBackByThemselves) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    const std::vector<pid_t> processes = WebProcesses(view->Browser().HelperProcessId());
    ASSERT_EQ(processes.size(), 1u) << "one web process for both pages";

    view->events.clear();
    other.view->events.clear();
    ASSERT_EQ(kill(processes.front(), SIGKILL), 0);
    // Loaded anew: each owner hears its page's load (and gives it its state again).
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1 && other.view->Count("loaded") == 1; }))
        << view->Count("loaded") << " and " << other.view->Count("loaded") << " loads";
    EXPECT_TRUE(WaitForMessage("\"boot\""));
    ExpectBothPagesAnswer();
    // In one web process again, as before: the pages do not come back one process each.
    const pid_t helper = view->Browser().HelperProcessId();
    EXPECT_TRUE(WaitFor([&] { return RunningWebProcesses(helper).size() == 1; }))
        << ::testing::PrintToString(RunningWebProcesses(helper));
    loop->RunFor(1s);  // and the view kept ready for the next editor joins it too
    EXPECT_EQ(RunningWebProcesses(helper).size(), 1u);
}

// After the pages came back from an ended process, the one that hangs then (here the
// second editor's) is watched as the first was: ended, and both pages come back.
TEST_F(SharedHelper, APageThatHangsAfterARecoveryIsEndedToo) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    const pid_t helper = view->Browser().HelperProcessId();
    std::pair<int, int> loads = Loads();
    ASSERT_EQ(kill(WebProcesses(helper).front(), SIGKILL), 0);
    ASSERT_TRUE(BothLoadedAgain(loads));

    loads = Loads();
    const auto hung = std::chrono::steady_clock::now();
    other.view->RunScript("for (;;) {}", {});
    ASSERT_TRUE(BothLoadedAgain(loads, kAfterAHang)) << "the second page's process was never ended";
    EXPECT_GE(std::chrono::steady_clock::now() - hung, 5s) << "ended before it could be called hung";
    ExpectBothPagesAnswer();
}

// A page that keeps the process it shares busy, with short breaks in which a question
// gets its answer, starves the other pages as a loop does: it is ended as a loop is.
TEST_F(SharedHelper, APageBusyWithShortBreaksIsEndedAsOneThatHangs) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    const std::pair<int, int> loads = Loads();
    view->RunScript(
        "(function busy() { const until = Date.now() + 9000; while (Date.now() < until) {}"
        " setTimeout(busy, 50); })()",
        {});
    ASSERT_TRUE(BothLoadedAgain(loads, kAfterAHang)) << "the busy page's process was never ended";
    ExpectBothPagesAnswer();
}

// What `pid` holds resident of its own (no file, nothing shared), in bytes.
uint64_t OwnResidentBytes(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    uint64_t size = 0, resident = 0, shared = 0;
    if (!(statm >> size >> resident >> shared) || shared > resident) return 0;
    return (resident - shared) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
}

// A page that takes memory without end (5 GB here, 100 MB at a time without a break)
// has its process ended well before it has it all, and every page comes back.
TEST_F(SharedHelper, APageThatTakesTooMuchMemoryIsEndedAndEveryPageComesBack) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    const pid_t helper = view->Browser().HelperProcessId();
    const std::pair<int, int> loads = Loads();
    view->RunScript("window.held = []; for (let i = 0; i < 50; ++i) held.push(new Uint8Array(1e8).fill(1));", {});
    uint64_t most = 0;
    ASSERT_TRUE(WaitFor([&] {
        for (const pid_t process : RunningWebProcesses(helper)) most = std::max(most, OwnResidentBytes(process));
        return view->Count("loaded") > loads.first && other.view->Count("loaded") > loads.second;
    })) << "the process was never ended; it held "
        << (most >> 20) << " MB";
    EXPECT_LT(most, uint64_t{3} << 30) << (most >> 20) << " MB";
    ExpectBothPagesAnswer();
}

// The last editor closed while its page hangs takes the hung process along at once,
// though the helper stays for the next editor: nobody needs a process that spins.
TEST_F(SharedHelper, AnEditorClosedWhileItsPageHangsTakesItsProcessAlong) {
    platform::SetHelperLingerForTesting(6s);
    ASSERT_TRUE(OpenStandardPage());
    const pid_t helper = view->Browser().HelperProcessId();
    loop->RunFor(1s);  // the view kept ready shares the process
    const std::vector<pid_t> processes = RunningWebProcesses(helper);
    ASSERT_EQ(processes.size(), 1u);
    view->RunScript("for (;;) {}", {});
    loop->RunFor(3s);  // its process has left a question waiting
    view->CloseBrowser();
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitFor([&] { return RunningWebProcesses(helper) != processes; }, 5s))
        << "the hung process outlived its last editor";
    EXPECT_LT(std::chrono::steady_clock::now() - closed, 5s);
    EXPECT_EQ(platform::ChildrenAwaitingReap(), 1) << "the helper itself stays for the next editor";

    // The next editor starts in a fresh process.
    ASSERT_TRUE(OpenStandardPage());
    EXPECT_EQ(view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(Evaluate("'fresh'"), "\"fresh\"");
}

// A page whose process ends before its first load committed is still shown again.
TEST_F(SharedHelper, APageWhoseProcessEndsBeforeItsLoadCommittedComesBack) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    const std::vector<pid_t> processes = WebProcesses(view->Browser().HelperProcessId());
    ASSERT_EQ(processes.size(), 1u);
    other.view->events.clear();
    other.view->NavigateToFile(WriteOtherPage("second").string());
    ASSERT_EQ(kill(processes.front(), SIGKILL), 0);
    ASSERT_TRUE(WaitFor([&] { return other.view->Count("loaded") >= 1; }));
    EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out') && document.getElementById('out').textContent"),
              "\"second\"");
}

// A page caught in a loop stalls the process the pages share; it is ended, and every
// page comes back.
TEST_F(SharedHelper, APageThatHangsIsEndedAndEveryPageComesBack) {
    ASSERT_TRUE(OpenStandardPage());
    ASSERT_TRUE(OpenOther());
    ASSERT_TRUE(Show(*other.view, WriteOtherPage("second")));
    view->events.clear();
    other.view->events.clear();
    view->RunScript("for (;;) {}", {});
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1 && other.view->Count("loaded") == 1; }, kAfterAHang));
    EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out').textContent"), "\"second\"");
    EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
    // The hung page's editor closes as any other.
    view->CloseBrowser();
    EXPECT_EQ(EvaluateIn(*other.view, "'free'"), "\"free\"");
}

}  // namespace
}  // namespace cranzel::test
