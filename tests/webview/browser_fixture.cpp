/*
 * Builds and dismantles the surroundings of a browser test and turns the browser's asynchronous
 * notifications into blocking waits. SetUp creates the window, folders, loop and view in that
 * order, and the helpers then drive the view. Every wait goes through WaitFor, which runs the loop
 * until a condition over the view's recorded events or the reaper's count holds. TearDown runs
 * even after a skipped SetUp, so it checks what exists before releasing it.
 */
#include "browser_fixture.h"

#include <cstdlib>
#include <fstream>

#include "file_text.h"
#include "platform/linux_child_reaper.h"
#include "platform/linux_run_loop.h"
#include "webview/linux_shared_helper.h"

namespace cranzel::test {

using namespace std::chrono_literals;

void BrowserTest::SetUp() {
    parent = std::make_unique<X11ParentWindow>();
    if (!parent->Valid()) GTEST_SKIP() << "no X display";

    ASSERT_TRUE(scratchFolder_.Valid());
    folder = scratch / "web";
    std::filesystem::create_directories(folder);
    // The helper's user data folder follows the plug-in's rule; keep it in the test's scratch.
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

    // Every test starts its own helper, which ends with the test's last browser.
    platform::SetHelperLingerForTesting(0ms);
    loop = std::make_unique<platform::EventLoop>();
    keepAlive = StartTimer([](Timer&) {}, 10);
    platform::OfferHostRunLoop(loop.get());
    ASSERT_EQ(platform::HostRunLoop().get(), loop.get());

    view = std::make_unique<RecordingWebView>();
    view->Browser().SetHelperPath(CRANZEL_WEBVIEW_HELPER);
}

// The browser closes first, because its helper can only be reaped after that. The loop and its
// timer must outlive the wait for the reaper, and the reference count is read once the timer is
// gone.
void BrowserTest::TearDown() {
    if (view) {
        view->CloseBrowser();
        view.reset();
    }
    if (loop) {
        EXPECT_TRUE(WaitForHelpersReaped());
        keepAlive.reset();
        EXPECT_EQ(loop->ReferenceCount(), 0u) << "somebody still holds the run loop";
        loop.reset();
    }
    parent.reset();
    if (pathBeforeStub_) setenv("PATH", pathBeforeStub_->c_str(), 1);
}

bool BrowserTest::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    // A condition that already holds returns without running the loop.
    if (done()) return true;
    return loop->RunUntil(done, timeout);
}

bool BrowserTest::OpenAndWaitReady() {
    // Counting before the call keeps an earlier opening from satisfying the wait: on a second
    // opening the count is 1 and must reach 2.
    const int before = view->Count("ready");
    if (view->OpenBrowser(parent->Handle()) != parent->Handle()) return false;
    return WaitFor([&] { return view->Count("ready") > before; });
}

std::string BrowserTest::WriteFile(const std::string& relative, const std::string& content) {
    const std::filesystem::path path = folder / relative;
    std::filesystem::create_directories(path.parent_path());
    // The temporary stream closes at the end of this statement, so the content is written out
    // before the path is returned.
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
}

void BrowserTest::WriteStandardPage() {
    WriteFile("index.html",
              "<!doctype html><html><head><meta charset='utf-8'>"
              "<style>html,body{margin:0;height:100%;background:#0ac81e}</style>"
              "<script type='module' src='app.mjs'></script></head>"
              "<body><input id='field' type='text'><p id='out'>page</p></body></html>");
    WriteFile("app.mjs",
              "import { answer } from './lib/answer.mjs';\n"
              "const response = await fetch('data.json');\n"
              "const data = await response.json();\n"
              "IPlugSendMsg({msg: 'boot', answer, value: data.value, type: response.headers.get('content-type')});\n");
    WriteFile("lib/answer.mjs", "export const answer = 42;\n");
    WriteFile("data.json", "{\"value\": \"from json\"}");
}

bool BrowserTest::OpenStandardPage() {
    WriteStandardPage();
    // The steps stop at the first failure, and the page files must exist before the navigation.
    return OpenAndWaitReady() && Navigate() && WaitForMessage("\"boot\"");
}

bool BrowserTest::Navigate(const std::string& page) {
    const int before = view->Count("loaded");
    view->NavigateToFile((folder / page).string());
    return WaitFor([&] { return view->Count("loaded") > before; });
}

std::optional<std::string> BrowserTest::Evaluate(const std::string& script, std::chrono::milliseconds timeout) {
    // Shared: a completion that comes after a timed-out wait must not touch this frame.
    auto result = std::make_shared<std::optional<std::string>>();
    view->RunScript(script, [result](const std::string& json) { *result = json; });
    // The wait's result is not needed: after a timeout the optional is still empty.
    WaitFor([&] { return result->has_value(); }, timeout);
    return *result;
}

// Searches every message recorded so far, so an older one that contains the fragment is returned
// at once.
std::optional<std::string> BrowserTest::WaitForMessage(const std::string& fragment) {
    std::optional<std::string> found;
    WaitFor([&] {
        for (const std::string& text : view->Texts("message"))
            if (text.find(fragment) != std::string::npos) {
                found = text;
                return true;
            }
        return false;
    });
    return found;
}

bool BrowserTest::WaitForHelpersReaped() {
    return WaitFor([] { return platform::ChildrenAwaitingReap() == 0; }, 15s);
}

void BrowserTest::StubTheDesktopOpener() {
    const std::filesystem::path bin = scratch / "bin";
    opened_ = scratch / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened_.string() << "'\n";
    // The shell finds a command on PATH only if it is executable.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // Saved only once, so a second call does not take the stubbed PATH for the original that
    // TearDown puts back.
    if (!pathBeforeStub_) pathBeforeStub_ = path ? path : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + *pathBeforeStub_).c_str(), 1);
}

std::string BrowserTest::OpenedText() const { return ReadFile(opened_); }

}  // namespace cranzel::test
