// The browser's lifetime in a host: opening, embedding, closing, reopening, a helper
// that dies or never starts, and what the host process keeps (descriptors, children,
// libraries) afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <cerrno>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "browser_fixture.h"
#include "linux_process_usage.h"
#include "webview/linux_helper_process.h"
#include "webview/linux_shared_helper.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;
using BrowserLifetime = BrowserTest;

// Opening is asynchronous: the call returns before the helper has answered, so until the loop runs
// there is neither a ready event nor an existing browser.
TEST_F(BrowserLifetime, OpenReturnsTheParentAtOnceAndReadyFollows) {
    EXPECT_EQ(view->OpenBrowser(parent->Handle()), parent->Handle());
    EXPECT_EQ(view->Count("ready"), 0);
    EXPECT_FALSE(view->Browser().BrowserExists());
    ASSERT_TRUE(WaitFor([&] { return view->Count("ready") == 1; }));
    EXPECT_TRUE(view->Browser().BrowserExists());
    EXPECT_EQ(view->Browser().ParentWindow(), parent->Handle());
}

}  // namespace
}  // namespace cranzel::test

namespace cranzel::test {
namespace {

// Looks for `library` as a part of each line, so "libgtk-3" matches whatever version follows it. A
// file that cannot be read gives false.
bool MapsContain(const std::string& mapsFile, const std::string& library) {
    std::ifstream maps(mapsFile);
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

TEST_F(BrowserLifetime, TheHelperIsFoundBesideTheModuleByDefault) {
    // Takes back the path that SetUp gave, so the helper must be found without one.
    view->Browser().SetHelperPath({});
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_GT(view->Browser().HelperProcessId(), 0);
}

TEST_F(BrowserLifetime, ScriptsBeforeReadyAndAfterCloseAreDroppedUncalled) {
    int calls = 0;
    auto count = [&](const std::string&) { ++calls; };
    view->RunScript("1", count);  // no browser at all
    view->OpenBrowser(parent->Handle());
    view->RunScript("2", count);  // browser not ready yet
    ASSERT_TRUE(WaitFor([&] { return view->Count("ready") == 1; }));
    // Shows that scripts do run by now. Evaluate has its own completion, so `calls` still counts
    // just the dropped scripts.
    EXPECT_EQ(Evaluate("3"), "3");
    view->CloseBrowser();
    view->RunScript("4", count);
    ASSERT_TRUE(WaitForHelpersReaped());
    EXPECT_EQ(calls, 0);
}

TEST_F(BrowserLifetime, NothingOfAClosedBrowserReachesTheOwner) {
    ASSERT_TRUE(OpenAndWaitReady());
    WriteStandardPage();
    ASSERT_TRUE(Navigate());
    bool completed = false;
    // The loop does not run between this call and the close, so both messages and the completion
    // are still outstanding when the browser goes. The second message would come 20 ms later
    // still.
    view->RunScript("IPlugSendMsg('late'); setTimeout(() => IPlugSendMsg('later'), 20); 1",
                    [&](const std::string&) { completed = true; });
    view->CloseBrowser();
    // Ready, loaded and the page's own messages may already be recorded, so the test compares with
    // this number and not with zero.
    const std::size_t eventsAtClose = view->events.size();
    EXPECT_FALSE(view->Browser().BrowserExists());
    ASSERT_TRUE(WaitForHelpersReaped());
    // Well past the page's 20 ms timer, so that a late delivery would have time to show up.
    loop->RunFor(100ms);
    EXPECT_EQ(view->events.size(), eventsAtClose);
    EXPECT_FALSE(completed);
    view->CloseBrowser();  // twice is harmless
}

TEST_F(BrowserLifetime, AnOwnerMayCloseTheBrowserFromInsideANotification) {
    ASSERT_TRUE(OpenAndWaitReady());
    view->NavigateToHtml("<body>closing</body>");
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1; }));
    view->onEvent = [&](const WebViewEvent& event) {
        // Message texts are JSON, so the string first arrives with its quotes. The close happens
        // while the view is still inside its own notification.
        if (event.kind == "message" && event.text == "\"first\"") view->CloseBrowser();
    };
    // Both messages reach the plug-in's socket together; the second must be dropped.
    view->RunScript("IPlugSendMsg('first'); IPlugSendMsg('second'); 0", {});
    ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 1; }));
    ASSERT_TRUE(WaitForHelpersReaped());
    EXPECT_EQ(view->Texts("message"), std::vector<std::string>{"\"first\""});
    // Taken off before reopening, so the new browser runs without a handler that could close it.
    view->onEvent = nullptr;
    EXPECT_TRUE(OpenAndWaitReady());
}

TEST_F(BrowserLifetime, ReopeningAfterCloseRaisesReadyAgain) {
    ASSERT_TRUE(OpenAndWaitReady());
    view->CloseBrowser();
    view->CloseBrowser();
    EXPECT_FALSE(view->Browser().BrowserExists());
    ASSERT_TRUE(OpenAndWaitReady());
    // The count runs over both browsers of this view: one ready from each opening.
    EXPECT_EQ(view->Count("ready"), 2);
    EXPECT_EQ(Evaluate("'again'"), "\"again\"");
}

// What a browser that died had on its way is dropped uncalled; the editor comes back
// by itself, and what is asked of the new browser is answered.
TEST_F(BrowserLifetime, AHelperThatDiesComesBackByItselfAndDropsWhatWasPending) {
    ASSERT_TRUE(OpenAndWaitReady());
    const int pid = view->Browser().HelperProcessId();
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    bool called = false;
    view->RunScript("1", [&](const std::string&) { called = true; });
    ASSERT_TRUE(WaitFor([&] { return view->Count("ready") == 2; }));
    EXPECT_TRUE(view->Browser().BrowserExists());
    EXPECT_NE(view->Browser().HelperProcessId(), pid);
    EXPECT_EQ(Evaluate("'alive'"), "\"alive\"");
    EXPECT_FALSE(called);
}

TEST_F(BrowserLifetime, AHelperThatCannotStartLeavesAnEmptyEditor) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::function<void()> undo;
        void* parentWindow;
    };
    const std::string display = std::getenv("DISPLAY");
    const std::vector<Case> cases{
        {"missing program", [&] { view->Browser().SetHelperPath("/nonexistent/cranzel-webview"); },
         [&] { view->Browser().SetHelperPath(CRANZEL_WEBVIEW_HELPER); }, parent->Handle()},
        {"no display", [] { setenv("DISPLAY", ":9999", 1); }, [&] { setenv("DISPLAY", display.c_str(), 1); },
         parent->Handle()},
        {"no such parent window", [] {}, [] {}, reinterpret_cast<void*>(uintptr_t{0x7fff0001})},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(view->OpenBrowser(c.parentWindow), c.parentWindow) << c.what;
        EXPECT_TRUE(WaitFor([&] { return view->Browser().HelperProcessId() == -1; })) << c.what;
        // A helper that died at its start (no display) is started again (and dies
        // again) until the editor is closed.
        loop->RunFor(platform::kHelperRestartPause * 3 / 2);
        view->CloseBrowser();
        c.undo();
        EXPECT_EQ(view->Count("ready"), 0) << c.what;
        EXPECT_TRUE(parent->Children().empty()) << c.what;
    }
    EXPECT_TRUE(OpenAndWaitReady());
}

TEST_F(BrowserLifetime, AHostThatDestroysItsWindowEndsTheHelper) {
    // A window apart from the fixture's, so that `parent` is still there for the reopening at the
    // end.
    auto doomed = std::make_unique<X11ParentWindow>(640, 480);
    ASSERT_TRUE(doomed->Valid());
    view->OpenBrowser(doomed->Handle());
    ASSERT_TRUE(WaitFor([&] { return view->Browser().BrowserExists(); }));
    doomed.reset();
    ASSERT_TRUE(WaitFor([&] { return view->Browser().HelperProcessId() == -1; }));
    EXPECT_FALSE(view->Browser().BrowserExists());
    EXPECT_TRUE(OpenAndWaitReady());
}

// Whether `pid` is gone for good: ended and waited for.
bool Reaped(pid_t pid) { return !std::filesystem::exists("/proc/" + std::to_string(pid)); }

// However a browser ends - closed, or its owner destroyed while it is open (an
// instance released with its editor open) - its helper is waited for as soon as it
// exits, even in a host that never serves its run loop again (an LV2 host after the
// UI's cleanup).
TEST_F(BrowserLifetime, AnEndedHelperIsReapedAtOnceWithoutTheRunLoop) {
    // The order matters: destroying the owner leaves `view` null, so that ending has to come last.
    const std::vector<std::pair<const char*, std::function<void()>>> endings = {
        {"closed", [&] { view->CloseBrowser(); }},
        {"owner destroyed", [&] { view.reset(); }},
    };
    for (const auto& [what, end] : endings) {
        ASSERT_TRUE(OpenAndWaitReady()) << what;
        const pid_t helper = view->Browser().HelperProcessId();
        ASSERT_GT(helper, 0) << what;
        end();
        // From the end of the browser to the check the test just sleeps and looks, without running
        // the loop, so a reaper that depended on the loop would run into this deadline.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!Reaped(helper) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
        EXPECT_TRUE(Reaped(helper)) << what << ": the helper is left as a zombie";
    }
}

TEST_F(BrowserLifetime, TheHelperEndsWithThePlugInsProcess) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t host = fork();
    ASSERT_GE(host, 0);
    if (host == 0) {
        // A host process of its own: open a browser, tell its helper's pid, and hang
        // until killed, so the socket is never closed by the plug-in.
        close(pipeFds[0]);
        view->OpenBrowser(parent->Handle());
        const bool ready = loop->RunUntil([&] { return view->Browser().BrowserExists(); }, kTimeout);
        const pid_t helper = ready ? view->Browser().HelperProcessId() : -1;
        if (write(pipeFds[1], &helper, sizeof helper) != sizeof helper) _exit(1);
        for (;;) pause();
    }
    close(pipeFds[1]);
    pid_t helper = -1;
    ASSERT_EQ(read(pipeFds[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(pipeFds[0]);
    ASSERT_GT(helper, 0);
    EXPECT_FALSE(ProcessEnded(helper));
    kill(host, SIGKILL);
    ASSERT_EQ(waitpid(host, nullptr, 0), host);
    EXPECT_TRUE(WaitFor([&] { return ProcessEnded(helper); }));
}

TEST_F(BrowserLifetime, RepeatedOpeningLeavesNoProcessAndNoDescriptor) {
    ASSERT_TRUE(OpenAndWaitReady());  // whatever the first browser sets up for good
    view->CloseBrowser();
    ASSERT_TRUE(WaitForHelpersReaped());
    // Taken after a full open and close, so what stays open once per process is in the baseline
    // and a descriptor lost in each cycle stands out.
    const int descriptors = OpenDescriptors(getpid());

    for (int cycle = 0; cycle < 20; ++cycle) {
        view->OpenBrowser(parent->Handle());
        // Some cycles close a browser that is still starting.
        if (cycle % 4 == 0) {
            ASSERT_TRUE(WaitFor([&] { return view->Browser().BrowserExists(); })) << cycle;
        }
        view->CloseBrowser();
    }
    ASSERT_TRUE(WaitForHelpersReaped());
    EXPECT_EQ(OpenDescriptors(getpid()), descriptors);
    errno = 0;
    // With WNOHANG, a running child gives 0 and a zombie gives its pid. Just the case of no
    // children at all gives -1 with ECHILD, and errno is cleared first so that an old value cannot
    // pass for it.
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child of the test process is left";
    EXPECT_EQ(errno, ECHILD);
}

// The helper's environment as /proc shows it, one "NAME=VALUE" per entry.
std::vector<std::string> EnvironmentOf(int pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    std::vector<std::string> entries;
    // The entries end in NUL bytes, not newlines, so a value that contains a newline stays whole.
    for (std::string entry; std::getline(file, entry, '\0');) entries.push_back(entry);
    return entries;
}

// A host that steers its own library loading (as hosts shipping their own GLib and
// GTK do) does not steer the helper's: with a broken libgtk-3 first on the library
// path and foreign toolkit modules everywhere, the page still opens.
TEST_F(BrowserLifetime, AHostsLibraryAndToolkitSteeringDoesNotReachTheHelper) {
    const std::filesystem::path poison = scratch / "poison";
    std::filesystem::create_directories(poison / "gtk-2.0" / "modules");
    // Plain text under the names of real libraries: a loader that searched this folder first would
    // find them and fail to load them.
    for (const char* library : {"libgtk-3.so.0", "libglib-2.0.so.0", "libwebkit2gtk-4.1.so.0", "libpoison.so",
                                "gtk-2.0/modules/libpoison.so"})
        std::ofstream(poison / library) << "not a library\n";
    const std::vector<std::pair<const char*, std::string>> poisoned = {
        {"LD_LIBRARY_PATH", poison.string()},
        {"LD_PRELOAD", (poison / "libpoison.so").string()},
        {"GTK_PATH", poison.string()},
        {"GTK_MODULES", "poison"},
        {"GTK2_RC_FILES", (poison / "gtkrc").string()},
        {"GTK_IM_MODULE_FILE", (poison / "immodules.cache").string()},
        {"GIO_EXTRA_MODULES", poison.string()},
        {"GST_PLUGIN_PATH", poison.string()},
    };
    for (const auto& [name, value] : poisoned) setenv(name, value.c_str(), 1);
    // A variable with no bearing on loading, to show that the environment is filtered and not
    // simply emptied.
    setenv("CRANZEL_TEST_KEPT", "kept", 1);
    // Kept in a variable and asserted after the cleanup, since a failing ASSERT returns at once
    // and would leave the poisoned variables to later tests.
    const bool ready = OpenAndWaitReady();
    for (const auto& [name, value] : poisoned) unsetenv(name);
    unsetenv("CRANZEL_TEST_KEPT");
    ASSERT_TRUE(ready);
    WriteStandardPage();
    ASSERT_TRUE(Navigate());
    EXPECT_TRUE(WaitForMessage("boot"));

    const std::vector<std::string> environment = EnvironmentOf(view->Browser().HelperProcessId());
    // rfind with position 0 gives 0 exactly when the entry starts with the name and "=", so a
    // longer name with the same beginning does not match.
    for (const auto& [name, value] : poisoned)
        for (const std::string& entry : environment) EXPECT_NE(entry.rfind(std::string(name) + "=", 0), 0u) << entry;
    const auto has = [&](const std::string& entry) {
        return std::find(environment.begin(), environment.end(), entry) != environment.end();
    };
    EXPECT_TRUE(has("CRANZEL_TEST_KEPT=kept"));
    EXPECT_TRUE(has(std::string("DISPLAY=") + std::getenv("DISPLAY")));
    EXPECT_TRUE(has(std::string("XDG_DATA_HOME=") + std::getenv("XDG_DATA_HOME")));
}

// What `fd` of process `pid` refers to (device and inode), or nothing.
std::optional<std::pair<dev_t, ino_t>> ObjectOf(int pid, int fd) {
    struct stat info {};
    if (::stat(("/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd)).c_str(), &info) != 0) return {};
    return std::pair{info.st_dev, info.st_ino};
}

// A host driven through pipes on its standard input and output (as a host started by
// a script, or the project's own test host) keeps them to itself: the helper reads
// /dev/null and writes to the host's error output.
TEST_F(BrowserLifetime, TheHelperHoldsNeitherTheHostsStandardInputNorItsOutput) {
    int input[2];
    int output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    std::fflush(stdout);
    const int savedInput = dup(STDIN_FILENO);
    const int savedOutput = dup(STDOUT_FILENO);
    dup2(input[0], STDIN_FILENO);
    dup2(output[1], STDOUT_FILENO);
    const bool ready = OpenAndWaitReady();
    dup2(savedInput, STDIN_FILENO);
    dup2(savedOutput, STDOUT_FILENO);
    for (const int fd : {savedInput, savedOutput, input[1], output[0]}) close(fd);
    ASSERT_TRUE(ready);

    const int helper = view->Browser().HelperProcessId();
    std::error_code error;
    EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(helper) + "/fd/0", error), "/dev/null");
    EXPECT_EQ(ObjectOf(helper, 1), ObjectOf(getpid(), STDERR_FILENO));
    EXPECT_EQ(ObjectOf(helper, 2), ObjectOf(getpid(), STDERR_FILENO));
    const auto inputPipe = ObjectOf(getpid(), input[0]);
    const auto outputPipe = ObjectOf(getpid(), output[1]);
    for (int fd = 0; fd < 3; ++fd) {
        EXPECT_NE(ObjectOf(helper, fd), inputPipe) << fd;
        EXPECT_NE(ObjectOf(helper, fd), outputPipe) << fd;
    }
    close(input[0]);
    close(output[1]);
}

TEST(HelperEnvironment, DropsWhatSteersLoadingAndKeepsTheDesktopSession) {
    // The last but one entry mixes both separators of LD_PRELOAD, a colon and a space. The hook is
    // dropped, and the two sanitizer runtimes stay, joined by a colon.
    std::vector<std::string> given = {
        "DISPLAY=:5",
        "XAUTHORITY=/home/u/.Xauthority",
        "XDG_RUNTIME_DIR=/run/user/1000",
        "HOME=/home/u",
        "LANG=es_AR.UTF-8",
        "LC_NUMERIC=de_DE.UTF-8",
        "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
        "PATH=/usr/bin",
        "GTK_THEME=Adwaita",
        "GTK_IM_MODULE=ibus",
        "LD_LIBRARY_PATH=/usr/lib/ardour7",
        "GTK_PATH=/etc/ardour7:/usr/lib/ardour7",
        "GTK_MODULES=canberra",
        "GTK2_RC_FILES=/etc/ardour7/gtkrc",
        "GTK_IM_MODULE_FILE=/usr/lib/ardour7/immodules",
        "GIO_EXTRA_MODULES=/usr/lib/ardour7/gio",
        "LD_AUDIT=/x/audit.so",
        "GST_PLUGIN_PATH=/opt/daw/gst",
        "WEBKIT_EXEC_PATH=/opt/daw/webkit",
        "LD_PRELOAD=/opt/daw/libhook.so:/usr/lib/x86_64-linux-gnu/libasan.so.8 /opt/x/libclang_rt.tsan-x86_64.so",
        "NOEQUALS"};
    std::vector<char*> environment;
    // Pointers into the strings of `given`, which must therefore stay unchanged until the call.
    // The null added below ends the array, as in `environ`.
    for (std::string& entry : given) environment.push_back(entry.data());
    environment.push_back(nullptr);
    // What is kept stays in its order, even an entry without "=". Names count as a whole:
    // GTK_IM_MODULE stays although GTK_IM_MODULE_FILE goes.
    EXPECT_EQ(platform::HelperEnvironment(environment.data()),
              (std::vector<std::string>{
                  "DISPLAY=:5", "XAUTHORITY=/home/u/.Xauthority", "XDG_RUNTIME_DIR=/run/user/1000", "HOME=/home/u",
                  "LANG=es_AR.UTF-8", "LC_NUMERIC=de_DE.UTF-8", "DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/1000/bus",
                  "PATH=/usr/bin", "GTK_THEME=Adwaita", "GTK_IM_MODULE=ibus",
                  "LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libasan.so.8:/opt/x/libclang_rt.tsan-x86_64.so", "NOEQUALS"}));
    // When no library of LD_PRELOAD is kept, the whole variable goes instead of staying with an
    // empty value.
    char* none[] = {const_cast<char*>("LD_PRELOAD=/opt/daw/libhook.so"), nullptr};
    EXPECT_EQ(platform::HelperEnvironment(none), std::vector<std::string>{});
}

TEST_F(BrowserLifetime, TheBrowsersToolkitLivesOnlyInTheHelper) {
    ASSERT_TRUE(OpenAndWaitReady());
    const std::string helperMaps = "/proc/" + std::to_string(view->Browser().HelperProcessId()) + "/maps";
    // Finding both libraries in the helper shows that the names and the search work, which gives
    // weight to their absence from this process below.
    EXPECT_TRUE(MapsContain(helperMaps, "libgtk-3"));
    EXPECT_TRUE(MapsContain(helperMaps, "libwebkit2gtk"));
    EXPECT_FALSE(MapsContain("/proc/self/maps", "libgtk-3"));
    EXPECT_FALSE(MapsContain("/proc/self/maps", "libwebkit2gtk"));
}

}  // namespace
}  // namespace cranzel::test
