/*
 * Replaces the browser process with a shell script and reads back what the plug-in sent to it. The
 * script appends its socket input to a file, which Scripts() parses again on each call. Nothing
 * moves unless the loop runs, so opening and waiting both go through RunUntil. SetUp offers the
 * loop before it creates the plug-in, and TearDown destroys the plug-in first.
 */
#include "linux_fake_browser.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/linux_child_reaper.h"
#include "platform/linux_run_loop.h"

namespace cranzel::test {

using namespace std::chrono_literals;

void FakeBrowserTest::SetUp() {
    ASSERT_TRUE(scratchFolder_.Valid());
    received = scratch / "received.jsonl";

    // The stand-in helper puts the editor's socket on descriptor 3 and runs the script
    // beside it. Appending keeps what earlier browsers of the same test received.
    const std::filesystem::path helper = scratch / "fake-browser";
    // The temporary stream closes at the end of this statement, so the script is complete before
    // it can be started.
    std::ofstream(helper.string() + ".sh") << "#!/bin/sh\n"
                                              "printf '{\"kind\":\"ready\"}\\n' >&3\n"
                                              "exec cat <&3 >>'"
                                           << received.string() << "'\n";
    std::filesystem::copy_file(CRANZEL_EDITOR_SOCKET_TAKER, helper);
    std::filesystem::permissions(helper, std::filesystem::perms::owner_all);

    loop = std::make_unique<platform::EventLoop>();
    keepAlive = StartTimer([](Timer&) {}, 10);
    platform::OfferHostRunLoop(loop.get());
    ASSERT_EQ(platform::HostRunLoop().get(), loop.get());

    plugin = std::make_unique<ProtocolPlugin>();
    plugin->Browser().SetHelperPath(helper.string());
}

void FakeBrowserTest::TearDown() {
    plugin.reset();
    // An assertion that failed early in SetUp leaves no loop. Otherwise it must outlive the
    // plug-in, because the helper processes are reaped while it runs.
    if (loop) {
        EXPECT_TRUE(loop->RunUntil([] { return platform::ChildrenAwaitingReap() == 0; }, 15s));
        keepAlive.reset();
        loop.reset();
    }
}

bool FakeBrowserTest::OpenEditor() {
    if (plugin->OpenEditorWindow(parentWindow) != parentWindow) return false;
    return loop->RunUntil([&] { return plugin->Browser().BrowserExists(); }, kTimeout);
}

std::vector<std::string> FakeBrowserTest::Scripts() const {
    std::vector<std::string> scripts;
    std::ifstream in(received);
    std::string line;
    while (std::getline(in, line)) {
        // Parsing without exceptions lets a last line still being written count as no object; a
        // later read finds it whole.
        const nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
        if (message.is_object() && message.value("kind", "") == "script")
            scripts.push_back(message.value("script", ""));
    }
    return scripts;
}

bool FakeBrowserTest::WaitForScripts(std::size_t count) {
    // The count covers the whole test, not just scripts since the previous wait.
    const auto enough = [&] { return Scripts().size() >= count; };
    return enough() || loop->RunUntil(enough, kTimeout);
}

}  // namespace cranzel::test
