/*
 * Runs a host program on a private X display and judges it from outside, by window names, pixels,
 * command answers and its error log. SetUp makes the display and its observer; StartHost then
 * launches the host against them, and the helpers that open editors or read windows need that
 * host. The waiting helpers all hand a predicate to the observer and give back what it last saw,
 * so a timeout shows in the value. TearDown ends the processes before it reads the log they share,
 * then lets go of the display and the bundle copies.
 */
#include "e2e_fixture.h"

#include <cstdio>
#include <thread>

#include "file_text.h"
#include "linux_process_usage.h"
#include "toolkit_complaints.h"

namespace cranzel::test {

// A skip or failed assertion here still leads to TearDown, which therefore has to cope with a
// missing host.
void EditorEndToEnd::SetUp() {
    display = std::make_unique<PrivateDisplay>(screenWidth, screenHeight);
    if (!display->Valid()) GTEST_SKIP() << "no Xvfb to run a display of the test's own";
    x = std::make_unique<XObserver>(display->Name());
    ASSERT_TRUE(x->Valid());
    ASSERT_TRUE(scratchFolder_.Valid());
}

// The order matters: the helpers must have ended before the log is read, or late complaints would
// be missed; the observer goes before the display it is connected to; the bundle copies go last,
// once no host runs from them. A test that has already reset the host skips the exit check but not
// the log check.
void EditorEndToEnd::TearDown() {
    if (host) {
        const auto status = QuitHostAndHelpers();
        EXPECT_TRUE(status.has_value()) << "the host did not quit";
        if (status) {
            EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0)
                << "the host ended with status " << *status << " (a sanitizer report is in the log above)";
        }
        host.reset();
    }
    const std::string errors = HostErrors();
    if (!errors.empty()) std::fprintf(stderr, "--- the host's standard error:\n%s---\n", errors.c_str());
    EXPECT_EQ(ToolkitComplaints(errors), std::vector<std::string>{}) << "the helper complained into the host's output";
    x.reset();
    display.reset();
    bundles_.clear();
}

std::filesystem::path EditorEndToEnd::CopyBundle(const std::optional<std::filesystem::path>& page,
                                                 const std::filesystem::path& folders) {
    auto copy = std::make_unique<BundleCopy>(CRANZEL_BUNDLE_DIR, scratch, folders, page);
    EXPECT_TRUE(copy->Valid()) << "cannot copy the bundle below " << (scratch / folders);
    const std::filesystem::path path = copy->Path();
    bundles_.push_back(std::move(copy));
    return path;
}

bool EditorEndToEnd::StartHost(const std::filesystem::path& bundle,
                               std::vector<std::pair<std::string, std::string>> environment,
                               const std::vector<std::string>& options) {
    // HostProcess drops inherited variables of the same name, so these replace the tester's own
    // DISPLAY and data folder instead of standing beside them.
    environment.emplace_back("DISPLAY", display->Name());
    environment.emplace_back("XDG_DATA_HOME", (scratch / "data").string());
    std::vector<std::string> arguments{"--no-editor"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(bundle.string());
    host = std::make_unique<HostProcess>(CRANZEL_HOST_PROGRAM, arguments, environment, errorLog_);
    if (!host->Ready()) return false;
    x->Watch(static_cast<Window>(host->Window()));
    for (const unsigned long window : host->Windows()) x->Watch(static_cast<Window>(window));
    return true;
}

bool EditorEndToEnd::Open() { return host->Command("open").ok; }

bool EditorEndToEnd::Close() { return host->Command("close").ok; }

std::string EditorEndToEnd::Title() { return x->BrowserName(static_cast<Window>(host->Window())); }

bool EditorEndToEnd::WaitForTitle(const std::function<bool(const std::string&)>& done,
                                  std::chrono::milliseconds timeout) {
    return x->WaitFor([&] { return done(Title()); }, timeout);
}

nlohmann::json EditorEndToEnd::ProbeStateIn(unsigned long window) {
    // With exceptions turned off, a title that is not JSON yields a discarded value. That, and
    // valid JSON that is no object, such as a title of "42", both become null.
    nlohmann::json state = nlohmann::json::parse(x->BrowserName(static_cast<Window>(window)), nullptr, false);
    return state.is_object() ? state : nlohmann::json();
}

bool EditorEndToEnd::OpenAndLoad(int n) {
    if (!host->Command("@" + std::to_string(n) + " open").ok) return false;
    return ProbeLoaded(WaitForProbeIn(HostWindowOf(n), ProbeLoaded));
}

nlohmann::json EditorEndToEnd::WaitForProbeIn(unsigned long window,
                                              const std::function<bool(const nlohmann::json&)>& done,
                                              std::chrono::milliseconds timeout) {
    nlohmann::json state;
    // The outcome of the wait is dropped on purpose of returning the last state: after a timeout
    // it may be null or not satisfy the predicate, so callers check it again.
    x->WaitFor(
        [&] {
            state = ProbeStateIn(window);
            return !state.is_null() && done(state);
        },
        timeout);
    return state;
}

ScreenImage EditorEndToEnd::ScreenshotOf(unsigned long window, const std::string& name,
                                         const std::function<bool(const ScreenImage&)>& done,
                                         std::chrono::milliseconds timeout) {
    ScreenImage image;
    x->WaitFor(
        [&] {
            image = x->Capture(static_cast<Window>(window));
            return !image.Empty() && done(image);
        },
        timeout);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // A parameterised suite is called, for example, "Orders/EditorClose"; its slash would name a
    // subfolder, so the file starts with "Orders_EditorClose".
    std::string file = std::string(info->test_suite_name()) + "." + info->name() + "-" + name + ".png";
    for (char& c : file)
        if (c == '/') c = '_';  // parameterised suites and tests: one folder for all
    // Saved even when the predicate never held, so a failing test leaves a picture of what was on
    // screen.
    if (!image.Empty()) image.SavePng(std::filesystem::path(CRANZEL_ARTIFACT_DIR) / file);
    return image;
}

std::vector<std::string> EditorEndToEnd::Helpers() {
    std::vector<std::string> helpers;
    // The spaces on both sides match the whole name field of "pid name state", not part of a
    // longer name.
    for (const std::string& child : host->Children())
        if (child.find(" cranzel-webview ") != std::string::npos) helpers.push_back(child);
    return helpers;
}

std::optional<int> EditorEndToEnd::QuitHostAndHelpers() {
    std::vector<int> helpers;
    // The pids are collected first because the list comes from the host itself, which can't answer
    // after quitting.
    for (const std::string& helper : Helpers()) helpers.push_back(PidOf(helper));
    const std::optional<int> status = host->Quit();
    // A helper ends as soon as the module is gone, or with the host's process.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // One deadline covers all helpers together, so several slow ones can't add up to more than
    // about 15 seconds.
    for (const int helper : helpers)
        while (!ProcessEnded(helper) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status;
}

std::string EditorEndToEnd::HostErrors() const { return ReadFile(errorLog_); }

bool ProbeLoaded(const nlohmann::json& state) {
    // The object check comes first because value() throws on any other JSON type, null included.
    return state.is_object() && state.value("sentGesture", false) && !state["scope"].is_null();
}

// atoi stops at the first character that is no digit: "4711 cranzel-webview S" gives 4711.
int PidOf(const std::string& child) { return std::atoi(child.c_str()); }

}  // namespace cranzel::test
