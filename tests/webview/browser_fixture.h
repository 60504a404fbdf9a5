#pragma once
// BrowserTest: a real browser helper inside a window of the test's own, driven by the
// project's event loop as a host's run loop would drive it.
//
// Each test gets a fresh owner, parent window, page folder and user data folder. The
// framework's timers hand the loop to the platform seam, as the plug-in's idle timer
// does in a host; a short keep-alive timer also wakes the loop so that waits can
// check their condition. Teardown closes the browser and waits until the helper has
// been reaped and nobody holds the loop any more.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/timer.h"
#include "linux_event_loop.h"
#include "scratch_folder.h"
#include "recording_web_view.h"
#include "x11_parent_window.h"

namespace cranzel::test {

class BrowserTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kTimeout{30000};

    void SetUp() override;
    void TearDown() override;

    // Runs the loop until `done` holds or `timeout` passes; whether it held.
    bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);
    // Opens the browser in the parent window and waits for OnBrowserReady.
    bool OpenAndWaitReady();
    // Writes `content` to `relative` inside the page folder; the file's full path.
    std::string WriteFile(const std::string& relative, const std::string& content);
    // Writes the standard test page (a module that imports another and fetches JSON).
    void WriteStandardPage();
    // NavigateToFile(folder/page) and waits for the next OnPageLoaded.
    bool Navigate(const std::string& page = "index.html");
    // The standard page written, the browser opened on it and its module's first
    // message ("boot", sent once it has fetched its data) taken, so that message is
    // never mistaken for one a test provokes.
    bool OpenStandardPage();
    // Runs `script` and waits for its completion; nothing when it was not called.
    std::optional<std::string> Evaluate(const std::string& script, std::chrono::milliseconds timeout = kTimeout);
    // Waits for a page message containing `fragment`; its JSON text.
    std::optional<std::string> WaitForMessage(const std::string& fragment);
    // Waits until every helper handed to the reaper is gone.
    bool WaitForHelpersReaped();
    // Puts a stand-in for the desktop's opener first on PATH for the helpers started
    // from now on (until the test ends); it notes each address it is given as a line
    // of OpenedText().
    void StubTheDesktopOpener();
    std::string OpenedText() const;

    // Before the members that use it, so it is removed after them.
    ScratchFolder scratchFolder_{"cranzel-webview-test"};
    const std::filesystem::path scratch = scratchFolder_.Path();  // everything else of this test
    std::filesystem::path folder;                                 // the page's folder, in `scratch`
    std::unique_ptr<platform::EventLoop> loop;
    std::unique_ptr<Timer> keepAlive;
    std::unique_ptr<X11ParentWindow> parent;
    std::unique_ptr<RecordingWebView> view;

private:
    std::filesystem::path opened_;
    std::optional<std::string> pathBeforeStub_;
};

// A BrowserTest whose browser shows the standard page when the test starts.
class StandardPageTest : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(OpenStandardPage());
    }
};

}  // namespace cranzel::test
