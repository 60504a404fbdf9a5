// Several editors of one module in one host process: one helper serves them all, and
// each editor's page, messages, scripts, downloads and closing stay its own. The
// helper lingers after the last editor and then ends; a helper that dies takes every
// editor to its empty state and the next opening starts another; pages whose process
// ends come back by themselves, and a page that hangs is ended and shown again.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browser_fixture.h"
#include "linux_process_usage.h"
#include "platform/linux_child_reaper.h"
#include "webview/linux_shared_helper.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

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

    // The helper's web processes now.
    std::vector<pid_t> WebProcesses(pid_t helper) {
        std::vector<pid_t> pids;
        for (const ListedProcess& process : ChildrenNamed(helper, "WebKitWebProces")) pids.push_back(process.pid);
        return pids;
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

TEST_F(SharedHelper, AHelperThatDiesEmptiesEveryEditorAndTheNextOpenStartsAnother) {
    ASSERT_TRUE(OpenAndWaitReady());
    ASSERT_TRUE(OpenOther());
    const int helper = view->Browser().HelperProcessId();
    ASSERT_EQ(kill(helper, SIGKILL), 0);
    ASSERT_TRUE(WaitFor(
        [&] { return view->Browser().HelperProcessId() == -1 && other.view->Browser().HelperProcessId() == -1; }));
    EXPECT_FALSE(view->Browser().BrowserExists());
    EXPECT_FALSE(other.view->Browser().BrowserExists());
    EXPECT_TRUE(WaitFor([&] { return parent->Children().empty() && other.parent->Children().empty(); }));

    ASSERT_TRUE(OpenAndWaitReady());
    ASSERT_TRUE(OpenOther());
    const int successor = view->Browser().HelperProcessId();
    EXPECT_NE(successor, helper);
    EXPECT_EQ(other.view->Browser().HelperProcessId(), successor);
    EXPECT_EQ(Evaluate("'first'"), "\"first\"");
    EXPECT_EQ(EvaluateIn(*other.view, "'second'"), "\"second\"");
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
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1 && other.view->Count("loaded") == 1; }));
    EXPECT_TRUE(WaitForMessage("\"boot\""));
    EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
    EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out').textContent"), "\"second\"");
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
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1 && other.view->Count("loaded") == 1; }));
    EXPECT_EQ(EvaluateIn(*other.view, "document.getElementById('out').textContent"), "\"second\"");
    EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
    // The hung page's editor closes as any other.
    view->CloseBrowser();
    EXPECT_EQ(EvaluateIn(*other.view, "'free'"), "\"free\"");
}

}  // namespace
}  // namespace cranzel::test
