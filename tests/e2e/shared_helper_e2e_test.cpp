// Several instances' editors in one host process share one browser helper, as a DAW
// opens them: each page hears only its own instance, a helper that dies is replaced
// and every editor comes back in the new one by itself, pages whose process ends come
// back by themselves with their values, and the helper ends after the last editor and
// its wait.

#include <signal.h>

#include "e2e_fixture.h"
#include "linux_process_usage.h"
#include "webview/browser_linger.h"
#include "webview/linux_helper_notice.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

class SharedHelperEndToEnd : public EditorEndToEnd {
protected:
    SharedHelperEndToEnd() { screenWidth = 2048; }

    bool StartTwo() { return StartHost(ProbeBundle(), {}, {"--instances", "2"}) && host->Windows().size() == 2; }
    bool BrowserGoneFrom(int n) {
        return x->WaitFor([&] { return x->Children(static_cast<Window>(HostWindowOf(n))).empty(); });
    }
    // Waits until instance `n`'s page shows `value` for parameter `id`.
    bool PageShows(int n, int id, double value) {
        const nlohmann::json state = WaitForProbeIn(
            HostWindowOf(n), [&](const nlohmann::json& s) { return s["values"][std::to_string(id)] == value; });
        return state["values"][std::to_string(id)] == value;
    }
};

TEST_F(SharedHelperEndToEnd, TwoEditorsShareOneHelperAndEachFollowsOnlyItsInstance) {
    ASSERT_TRUE(StartTwo());
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));
    const std::vector<std::string> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u) << "one helper for both editors";

    // Each page's gesture reached its own instance alone, and each page hears only its
    // own instance's values.
    const std::vector<std::string> gesture{"event begin 3", "event perform 3 0.80000000000000004", "event end 3"};
    EXPECT_EQ(host->Command("@1 events").lines, gesture);
    EXPECT_EQ(host->Command("@2 events").lines, gesture);
    ASSERT_TRUE(host->Command("@1 set 2 0.25").ok);
    ASSERT_TRUE(host->Command("@2 set 2 0.75").ok);
    EXPECT_TRUE(PageShows(1, 2, 0.25));
    EXPECT_TRUE(PageShows(2, 2, 0.75));

    // Closing one leaves the other working in the same helper.
    ASSERT_TRUE(host->Command("@1 close").ok);
    ASSERT_TRUE(BrowserGoneFrom(1));
    ASSERT_TRUE(host->Command("@2 set 1 0.5").ok);
    EXPECT_TRUE(PageShows(2, 1, 0.5)) << "the second editor still hears its instance";
    EXPECT_EQ(Helpers().size(), 1u);
    EXPECT_EQ(PidOf(Helpers().front()), PidOf(helpers.front()));

    // After the last editor the helper waits for the next one, then ends.
    ASSERT_TRUE(host->Command("@2 close").ok);
    ASSERT_TRUE(BrowserGoneFrom(2));
    const auto closed = std::chrono::steady_clock::now();
    EXPECT_EQ(Helpers().size(), 1u) << "the helper stays a while for the next editor";
    EXPECT_TRUE(x->WaitFor([&] { return host->Children().empty(); }, platform::kBrowserLinger + kTimeout))
        << ::testing::PrintToString(host->Children());
    EXPECT_GE(std::chrono::steady_clock::now() - closed, platform::kBrowserLinger / 2);
}

// Whether `window` holds the plug-in's notice saying `text`.
bool HoldsNotice(XObserver& x, unsigned long window, const char* text) {
    for (const Window child : x.Children(static_cast<Window>(window)))
        if (x.Name(child) == text) return true;
    return false;
}

// The notice's pixels: its dark ground over most of the editor, and its light text.
bool LooksLikeTheNotice(const ScreenImage& image) {
    const int ground = image.Count([](uint32_t pixel) { return NearColour(pixel, 0x222222, 8); });
    const int ink = image.Count([](uint32_t pixel) { return NearColour(pixel, 0xeeeeee, 24); });
    return ground > image.Width() * image.Height() / 2 && ink > 100;
}

// A killed helper takes both editors' browsers along: each editor says so at once,
// drawn by the plug-in in the host's window, and comes back by itself in one new
// helper with its instance's values - the host neither closes nor opens anything.
TEST_F(SharedHelperEndToEnd, AHelperKilledWhileTwoAreOpenComesBackInBothByItself) {
    // The bundle's helper stand-in starts the real one at once the first time and
    // two seconds late every later time, so that the notice stays long enough to be
    // looked at.
    const std::filesystem::path bundle = ProbeBundle();
    const std::filesystem::path helperFolder = bundle / "Contents" / "x86_64-linux";
    std::filesystem::rename(helperFolder / "cranzel-webview", helperFolder / "cranzel-webview.real");
    const std::filesystem::path started = scratch / "started-once";
    std::ofstream(helperFolder / "cranzel-webview") << "#!/bin/sh\n"
                                                       "if [ -e '"
                                                    << started.string()
                                                    << "' ]; then sleep 2; fi\n"
                                                       ": > '"
                                                    << started.string()
                                                    << "'\n"
                                                       "exec \"$0.real\" \"$@\"\n";
    std::filesystem::permissions(helperFolder / "cranzel-webview", std::filesystem::perms(0755));
    ASSERT_TRUE(StartHost(bundle, {}, {"--instances", "2"}));
    ASSERT_EQ(host->Windows().size(), 2u);
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));
    ASSERT_TRUE(host->Command("@1 set 2 0.25").ok);
    ASSERT_TRUE(host->Command("@2 set 2 0.75").ok);
    ASSERT_TRUE(PageShows(1, 2, 0.25));
    ASSERT_TRUE(PageShows(2, 2, 0.75));
    const std::size_t parameters = ProbeStateIn(HostWindowOf(1))["names"].size();
    const std::vector<std::string> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u);
    ASSERT_EQ(kill(PidOf(helpers.front()), SIGKILL), 0);
    const auto killed = std::chrono::steady_clock::now();

    constexpr const char* kRestarting = platform::HelperNotice::kRestartingText;
    ASSERT_TRUE(x->WaitFor([&] {
        return HoldsNotice(*x, HostWindowOf(1), kRestarting) && HoldsNotice(*x, HostWindowOf(2), kRestarting);
    })) << "no notice in the editors";
    ::testing::Test::RecordProperty(
        "noticeAfterMs",
        std::to_string(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - killed).count()));
    for (int n : {1, 2})
        EXPECT_TRUE(
            LooksLikeTheNotice(ScreenshotOf(HostWindowOf(n), "notice-" + std::to_string(n), LooksLikeTheNotice, 2s)))
            << "instance " << n << ": the notice is not to be seen";
    EXPECT_TRUE(host->Command("ping").ok);

    // Back, each with its instance's values, loaded anew (the description and every value once).
    for (const auto& [n, value] : {std::pair{1, 0.25}, std::pair{2, 0.75}}) {
        const nlohmann::json back = WaitForProbeIn(
            HostWindowOf(n), [&](const nlohmann::json& s) { return ProbeLoaded(s) && s["valueCalls"] == parameters; });
        EXPECT_TRUE(ProbeLoaded(back)) << n << ": " << back.dump();
        EXPECT_EQ(back["values"]["2"], value) << n;
        EXPECT_FALSE(HoldsNotice(*x, HostWindowOf(n), kRestarting)) << n;
    }
    ASSERT_EQ(Helpers().size(), 1u);
    EXPECT_NE(PidOf(Helpers().front()), PidOf(helpers.front()));
    // And the editors work as before: a host edit reaches the page.
    ASSERT_TRUE(host->Command("@2 set 1 0.5").ok);
    EXPECT_TRUE(PageShows(2, 1, 0.5));
}

// The pages share one web process: killed, every page comes back with its values.
TEST_F(SharedHelperEndToEnd, PagesWhoseProcessEndsComeBackWithTheirValues) {
    ASSERT_TRUE(StartTwo());
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));
    ASSERT_EQ(Helpers().size(), 1u);
    const pid_t helper = PidOf(Helpers().front());
    const std::vector<ListedProcess> pages = ChildrenNamed(helper, "WebKitWebProces");
    ASSERT_EQ(pages.size(), 1u) << "one web process for both pages";
    // Values the host set: each page counts more value calls than a load gives.
    ASSERT_TRUE(host->Command("@1 set 2 0.25").ok);
    ASSERT_TRUE(host->Command("@2 set 2 0.75").ok);
    ASSERT_TRUE(PageShows(1, 2, 0.25));
    ASSERT_TRUE(PageShows(2, 2, 0.75));
    const std::size_t parameters = ProbeStateIn(HostWindowOf(1))["names"].size();

    ASSERT_EQ(kill(pages.front().pid, SIGKILL), 0);
    // Loaded anew: the description and every value once, the host's values among them.
    for (const auto& [n, value] : {std::pair{1, 0.25}, std::pair{2, 0.75}}) {
        const nlohmann::json reloaded = WaitForProbeIn(
            HostWindowOf(n), [&](const nlohmann::json& s) { return ProbeLoaded(s) && s["valueCalls"] == parameters; });
        EXPECT_EQ(reloaded["valueCalls"], parameters) << n << ": " << reloaded.dump();
        EXPECT_EQ(reloaded["values"]["2"], value) << n;
    }
    EXPECT_EQ(PidOf(Helpers().front()), helper);
}

}  // namespace
}  // namespace cranzel::test
