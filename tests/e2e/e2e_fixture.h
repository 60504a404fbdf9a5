#pragma once
// EditorEndToEnd: the whole editor as a user meets it. Each test gets an X server of
// its own, a copy of the built bundle, and cranzel-host loading that copy; the test
// then watches the host's window from outside - the browser window inside it, the
// name the browser gives that window (the page's title), its pixels - and drives it
// through the host's command channel and with real pointer input.
//
// The probe page (tests/e2e/probe_page) stands in for the editor page where the test
// must see the protocol itself: it publishes what it received as JSON in its title.
//
// The host's standard error, which the browser helper shares, is kept in a file: at
// the end of every test it is shown in the test log, and the test fails on any
// warning or critical of the helper's toolkit in it (a host shows those to its user).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "bundle_copy.h"
#include "host_process.h"
#include "scratch_folder.h"
#include "private_display.h"
#include "x_observer.h"

namespace cranzel::test {

class EditorEndToEnd : public ::testing::Test {
protected:
    static constexpr std::chrono::milliseconds kTimeout{30000};

    void SetUp() override;
    void TearDown() override;

    // A copy of the built bundle below `folders` in the scratch folder, with `page` as
    // its editor page (none when empty).
    std::filesystem::path CopyBundle(const std::optional<std::filesystem::path>& page,
                                     const std::filesystem::path& folders = "bundle");
    std::filesystem::path ProbeBundle() { return CopyBundle(std::filesystem::path(CRANZEL_PROBE_PAGE_DIR)); }
    std::filesystem::path RealPageBundle() { return CopyBundle(std::filesystem::path(CRANZEL_WEB_DIR)); }

    // Starts cranzel-host on `bundle` without its editor, with `environment` added to
    // the test's and `options` before the bundle; false when it did not come up.
    bool StartHost(const std::filesystem::path& bundle,
                   std::vector<std::pair<std::string, std::string>> environment = {},
                   const std::vector<std::string>& options = {});
    // Opens the editor through the host.
    bool Open();
    bool Close();

    // The page's title as the browser window's name, and waits on it.
    std::string Title();
    bool WaitForTitle(const std::function<bool(const std::string&)>& done,
                      std::chrono::milliseconds timeout = kTimeout);
    // The probe page's state, once its title holds JSON; null otherwise.
    nlohmann::json ProbeState() { return ProbeStateIn(host->Window()); }
    // Waits until the probe's state satisfies `done`; the last state seen.
    nlohmann::json WaitForProbe(const std::function<bool(const nlohmann::json&)>& done,
                                std::chrono::milliseconds timeout = kTimeout) {
        return WaitForProbeIn(host->Window(), done, timeout);
    }
    // The same for the probe in the host window `window` (one of host->Windows()).
    nlohmann::json ProbeStateIn(unsigned long window);
    nlohmann::json WaitForProbeIn(unsigned long window, const std::function<bool(const nlohmann::json&)>& done,
                                  std::chrono::milliseconds timeout = kTimeout);

    // The host window's pixels once `done` holds for them (or the last ones seen at
    // the timeout), kept as test-artifacts/e2e/<build>/<suite>.<test>-<name>.png.
    ScreenImage Screenshot(const std::string& name, const std::function<bool(const ScreenImage&)>& done,
                           std::chrono::milliseconds timeout = kTimeout) {
        return ScreenshotOf(host->Window(), name, done, timeout);
    }
    // The same for the host window `window` (one of host->Windows()).
    ScreenImage ScreenshotOf(unsigned long window, const std::string& name,
                             const std::function<bool(const ScreenImage&)>& done,
                             std::chrono::milliseconds timeout = kTimeout);

    // The host window of instance `n` (from 1) of a host started with --instances.
    unsigned long HostWindowOf(int n) { return host->Windows().at(static_cast<std::size_t>(n - 1)); }
    // Opens instance `n`'s editor and waits until its probe page has loaded and spoken.
    bool OpenAndLoad(int n);

    // The host's child processes named cranzel-webview, as "pid name state".
    std::vector<std::string> Helpers();

    // Quits the host and waits until the helpers it had have ended too (so that they
    // have written all they will); the host's exit status, as HostProcess::Quit.
    std::optional<int> QuitHostAndHelpers();
    // What the host and the helper wrote to standard error so far.
    std::string HostErrors() const;

    // The size of the test's screen; a suite may set more in its constructor.
    int screenWidth = 1280;
    int screenHeight = 800;
    // Before the members that use it, so it is removed after them.
    ScratchFolder scratchFolder_{"cranzel-e2e"};
    const std::filesystem::path scratch = scratchFolder_.Path();
    std::unique_ptr<PrivateDisplay> display;
    std::unique_ptr<XObserver> x;
    std::unique_ptr<HostProcess> host;

private:
    std::vector<std::unique_ptr<BundleCopy>> bundles_;
    std::filesystem::path errorLog_ = scratch / "host-errors.log";
};

// Whether the probe page's state says it has loaded and played its part: it sent its
// gesture and got the scope reply. A probe that never spoke (null) has not loaded.
bool ProbeLoaded(const nlohmann::json& state);

// The value of a "pid name state" line's pid.
int PidOf(const std::string& child);

}  // namespace cranzel::test
