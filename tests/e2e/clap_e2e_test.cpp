// The editor through the CLAP gui extension, end to end: cranzel-host --format clap
// loads a copy of the built Cranzel.clap (its folder, with the probe page as its
// editor page), offers the plug-in its run loop as timer and descriptor support, and
// opens the editor with set_parent on its X11 window. The page gets its values, its
// gesture reaches the host as parameter events after the flush the plug-in asked
// for, a value the host flushes reaches the page, and two instances' editors share
// one helper.

#include <system_error>

#include "e2e_fixture.h"

namespace cranzel::test {
namespace {

class ClapEditor : public EditorEndToEnd {
protected:
    ClapEditor() { screenWidth = 2048; }

    // A copy of the built Cranzel/ folder in the scratch folder, with the probe page as
    // its page; the module file in it.
    std::filesystem::path ProbeModule() {
        namespace fs = std::filesystem;
        const fs::path folder = scratch / "clap" / "Cranzel";
        std::error_code error;
        fs::create_directories(folder.parent_path(), error);
        fs::copy(CRANZEL_CLAP_DIR, folder, fs::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();
        fs::remove_all(folder / "web", error);
        fs::copy(CRANZEL_PROBE_PAGE_DIR, folder / "web", fs::copy_options::recursive, error);
        EXPECT_FALSE(error) << error.message();
        return folder / "Cranzel.clap";
    }
    bool StartClapHost(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {"--format", "clap"});
        return StartHost(ProbeModule(), {}, options);
    }
};

TEST_F(ClapEditor, ThePageAndThePlugInSpeakThroughTheGuiExtension) {
    ASSERT_TRUE(StartClapHost());
    ASSERT_TRUE(host->Command("process 40").ok);
    // Before the editor: the idle tick's timer, registered with the host.
    const CommandResult before = host->Command("support");
    ASSERT_TRUE(before.ok) << before.last;
    EXPECT_EQ(before.lines, std::vector<std::string>{"support timers 1 fds 0"});

    ASSERT_TRUE(Open());
    const nlohmann::json state = WaitForProbe(ProbeLoaded);
    ASSERT_TRUE(ProbeLoaded(state)) << "the probe saw: " << state.dump();
    EXPECT_EQ(state["href"], "cranzel://cranzel.example/index.html");
    EXPECT_EQ(state["names"], nlohmann::json::parse(R"(["Resolution","Downsample","Gate Rate","Mix","Volume"])"));
    EXPECT_EQ(state["values"], nlohmann::json::parse(R"({"0":0.5,"1":0.5,"2":0.0,"3":0.5,"4":1.0})"));
    EXPECT_GT(state["scope"]["peak"].get<double>(), 0.01) << "the processed tone's peak";
    // The helper's socket is watched by the host's descriptor support: nothing is polled.
    const CommandResult open = host->Command("support");
    EXPECT_EQ(open.lines, std::vector<std::string>{"support timers 1 fds 1"});

    // The page's gesture, as the host heard it: gesture and value events.
    ASSERT_TRUE(x->WaitFor([&] { return host->Command("events").lines.size() >= 3; }));
    EXPECT_EQ(host->Command("events").lines,
              (std::vector<std::string>{"event begin 3", "event perform 3 0.80000000000000004", "event end 3"}));
    EXPECT_EQ(host->Command("get 3").lines, std::vector<std::string>{"value 3 0.80000000000000004"});

    // A value the host flushes reaches the page.
    ASSERT_TRUE(host->Command("set 2 0.25").ok);
    const nlohmann::json updated = WaitForProbe([](const nlohmann::json& s) { return s["values"]["2"] == 0.25; });
    EXPECT_EQ(updated["values"]["2"], 0.25) << updated.dump();

    const ScreenImage shot = Screenshot("probe", [](const ScreenImage& image) {
        return image.Count([](uint32_t p) { return NearColour(p, 0x1e5aa8, 8); }) > image.Width() * image.Height() / 2;
    });
    EXPECT_FALSE(shot.Empty());

    // Closing leaves the host only the idle tick.
    ASSERT_TRUE(Close());
    ASSERT_TRUE(x->WaitFor(
        [&] { return host->Command("support").lines == std::vector<std::string>{"support timers 1 fds 0"}; }));
}

TEST_F(ClapEditor, TwoInstancesEditorsShareOneHelper) {
    ASSERT_TRUE(StartClapHost({"--instances", "2"}));
    ASSERT_TRUE(host->Command("@2 set 0 0.125").ok);
    ASSERT_TRUE(OpenAndLoad(1));
    ASSERT_TRUE(OpenAndLoad(2));
    EXPECT_EQ(Helpers().size(), 1u);
    EXPECT_EQ(ProbeStateIn(HostWindowOf(1))["values"]["0"], 0.5);
    EXPECT_EQ(ProbeStateIn(HostWindowOf(2))["values"]["0"], 0.125);
    // Every timer and socket goes to the first instance's host, the driver.
    EXPECT_EQ(host->Command("@1 support").lines, std::vector<std::string>{"support timers 2 fds 2"});
    EXPECT_EQ(host->Command("@2 support").lines, std::vector<std::string>{"support timers 0 fds 0"});
}

}  // namespace
}  // namespace cranzel::test
