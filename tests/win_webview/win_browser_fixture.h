#pragma once
// WinBrowserTest: the Windows browser host, linked into the test program, inside a
// real window of the test's own, against the test WebView2 environment that lies
// beside the program as WebView2Loader.dll (where the host looks for the loader).
//
// The UI thread is a COM single-threaded apartment and runs its message loop while a
// test waits, as a host's UI thread does. The shell calls of the new-window path are
// replaced, so no test depends on the network or starts a browser, and the Downloads
// folder is one of the test's own (its name not ASCII). The shared environment is
// released as soon as its last editor closes, unless a test sets a linger. Teardown
// destroys the owner, waits for the environment's release, lets the fake drop its own
// references and then checks that nothing of either side is still referenced and that
// every call came on the UI thread.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fake_webview2.h"
#include "recording_web_view.h"
#include "scratch_folder.h"
#include "win_wide_text.h"

namespace cranzel::test {

// What the new-window path asked of the shell.
struct ShellRecord {
    bool connected = true;
    INT_PTR shellResult = 42;  // > 32: success
    int connectionChecks = 0;
    std::vector<std::wstring> opened;  // "owner|verb|file|parameters|directory|show"
};

class WinBrowserTest : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kTimeout{5000};

    void SetUp() override;
    void TearDown() override;

    // Runs the message loop until `done` holds or `timeout` passes; whether it held.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = kTimeout);
    // Runs the message loop for `duration`.
    void PumpFor(std::chrono::milliseconds duration);
    // Opens the browser in the parent window and waits for OnBrowserReady.
    bool OpenAndWaitReady();
    // Whether the fake's log holds `call`.
    bool Called(const std::string& call) const;
    // The log's entries from the first that starts with `prefix` on.
    std::vector<std::string> CallsFrom(const std::string& prefix) const;
    // The user data folder the host must ask for.
    static std::string ExpectedUserDataFolder();
    // The parent window's handle as the fake logs it.
    static std::string WindowText(HWND window);

    fake_webview2::Control* fake = nullptr;
    HWND parent = nullptr;
    ShellRecord shell;
    std::unique_ptr<RecordingWebView> view;
    // The user's Downloads folder as the host sees it; `downloadsUtf8` its UTF-8 form.
    std::filesystem::path downloads;
    std::string downloadsUtf8;

private:
    ScratchFolder scratch_{"cranzel-win-browser"};
    bool comInitialized_ = false;
};

}  // namespace cranzel::test
