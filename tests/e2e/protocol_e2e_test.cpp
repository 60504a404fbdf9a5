// The page protocol end to end, seen from the probe page: the page is served from the
// bundle, receives the description and every value after it has loaded, its gesture
// reaches the host's component handler, a value the host sets reaches the page, and
// the scope request is answered with a whole snapshot.

#include "e2e_fixture.h"
#include "file_text.h"

namespace cranzel::test {
namespace {

bool ProbeDone(const nlohmann::json& state) {
    return state.value("sentGesture", false) && state.contains("scope") && !state["scope"].is_null() &&
           state.contains("module") && !state["module"].is_null();
}

TEST_F(EditorEndToEnd, ThePageAndThePlugInSpeakTheProtocol) {
    ASSERT_TRUE(StartHost(ProbeBundle()));
    // Audio before the editor opens: the first scope reply carries it.
    ASSERT_TRUE(host->Command("process 40").ok);
    ASSERT_TRUE(Open());

    const nlohmann::json state = WaitForProbe(ProbeDone);
    ASSERT_TRUE(ProbeDone(state)) << "the probe saw: " << state.dump();

    EXPECT_EQ(state["href"], "cranzel://cranzel.example/index.html") << "served through the page host";
    EXPECT_EQ(state["module"]["greeting"], "module loaded");
    EXPECT_EQ(state["module"]["fetched"], "fetched from the page folder");
    EXPECT_EQ(state["names"], nlohmann::json::parse(R"(["Resolution","Downsample","Gate Rate","Mix","Volume"])"));
    const nlohmann::json& description = state["description"];
    EXPECT_EQ(description["tag"], -1);
    EXPECT_EQ(description["number"], description["chars"].get<int>() + 1);
    EXPECT_EQ(state["valueCalls"], 5);
    EXPECT_EQ(state["values"], nlohmann::json::parse(R"({"0":0.5,"1":0.5,"2":0.0,"3":0.5,"4":1.0})"));

    const nlohmann::json& scope = state["scope"];
    EXPECT_EQ(scope["tag"], 2);
    EXPECT_EQ(scope["number"], 2737);
    EXPECT_EQ(scope["chars"], 2736);
    EXPECT_EQ(scope["bytes"], 2052);
    EXPECT_GT(scope["peak"].get<double>(), 0.01) << "the processed tone's peak";
    EXPECT_GT(scope["nonZero"].get<int>(), 400) << "the processed tone's waveform";
    EXPECT_EQ(state["other"], nlohmann::json::array());

    // The page's gesture, as the host's component handler recorded it.
    const CommandResult events = host->Command("events");
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"event begin 3", "event perform 3 0.80000000000000004", "event end 3"}));
    const CommandResult mix = host->Command("get 3");
    ASSERT_EQ(mix.lines.size(), 1u);
    EXPECT_EQ(mix.lines[0], "value 3 0.80000000000000004");

    // A value the host sets reaches the page.
    ASSERT_TRUE(host->Command("set 2 0.25").ok);
    const nlohmann::json updated = WaitForProbe([](const nlohmann::json& s) { return s["values"]["2"] == 0.25; });
    EXPECT_EQ(updated["values"]["2"], 0.25) << updated.dump();
    EXPECT_EQ(updated["valueCalls"], 6);

    const auto background = [](const ScreenImage& image) {
        return image.Count([](uint32_t p) { return NearColour(p, 0x1e5aa8, 8); });
    };
    const ScreenImage shot = Screenshot("probe", [&](const ScreenImage& image) {
        return background(image) > image.Width() * image.Height() / 2 && image.DistinctColours() > 8;
    });
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(background(shot), shot.Width() * shot.Height() / 2) << "the probe page's background fills the editor";
    EXPECT_GT(shot.DistinctColours(), 8) << "and text is drawn on it";
}

TEST_F(EditorEndToEnd, TheBrowsersToolkitStaysOutOfTheHostProcess) {
    ASSERT_TRUE(StartHost(ProbeBundle()));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(ProbeDone(WaitForProbe(ProbeDone)));

    const std::vector<std::string> helpers = Helpers();
    ASSERT_EQ(helpers.size(), 1u);
    const std::string hostMaps = ReadFile("/proc/" + std::to_string(host->Pid()) + "/maps");
    const std::string helperMaps = ReadFile("/proc/" + std::to_string(PidOf(helpers[0])) + "/maps");
    ASSERT_FALSE(hostMaps.empty());
    for (const char* library : {"libgtk-3", "libwebkit2gtk", "libjavascriptcoregtk"}) {
        EXPECT_EQ(hostMaps.find(library), std::string::npos) << library << " is loaded into the host";
        EXPECT_NE(helperMaps.find(library), std::string::npos) << library << " is not in the helper";
    }
}

}  // namespace
}  // namespace cranzel::test
