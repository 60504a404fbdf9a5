// Hidden means hidden: a host hides an editor by unmapping its own window while the
// editor stays attached. The page is then told it is hidden, stops asking for the
// scope while the audio goes on, and resumes at once when the window is shown again.

#include "e2e_fixture.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

constexpr uint32_t kTrace = 0xffb23e;  // the scope's trace
// Inside the scope at the editor's default size, clear of the title above it and of
// the controls below.
constexpr PixelRect kScopeInside{40, 110, 820, 180};

class EditorVisibility : public EditorEndToEnd {
protected:
    // The real page with the visibility probe added before its own scripts.
    std::filesystem::path ProbedRealPage() {
        const std::filesystem::path page = scratch / "probed-page";
        std::filesystem::copy(CRANZEL_WEB_DIR, page, std::filesystem::copy_options::recursive);
        std::filesystem::copy_file(std::filesystem::path(CRANZEL_VISIBILITY_PROBE_DIR) / "visibility_probe.js",
                                   page / "visibility_probe.js");
        std::stringstream html;
        html << std::ifstream(page / "index.html").rdbuf();
        std::string probed = html.str();
        const std::size_t first = probed.find("<script ");
        if (first != std::string::npos) probed.insert(first, "<script src=\"visibility_probe.js\"></script>\n  ");
        std::ofstream(page / "index.html", std::ios::trunc) << probed;
        return page;
    }

    static bool Visible(const json& state) { return state.value("visibility", "") == "visible"; }
    static int Requests(const json& state) { return state.value("requests", -1); }

    int TraceIn(const ScreenImage& image) {
        return image.Count([](uint32_t pixel) { return NearColour(pixel, kTrace, 40); }, kScopeInside);
    }
};

TEST_F(EditorVisibility, UnmappingTheHostWindowHidesThePageUntilItIsMappedAgain) {
    ASSERT_TRUE(StartHost(CopyBundle(ProbedRealPage())));
    ASSERT_TRUE(host->Command("tone on").ok);
    ASSERT_TRUE(Open());
    json state = WaitForProbe([](const json& s) { return Visible(s) && Requests(s) >= 10; });
    ASSERT_TRUE(Visible(state) && Requests(state) >= 10) << "the page does not ask for the scope: " << state.dump();
    const ScreenImage shown = Screenshot("shown", [&](const ScreenImage& image) { return TraceIn(image) > 200; });
    ASSERT_GT(TraceIn(shown), 200) << "the scope does not show the tone";

    ASSERT_TRUE(host->Command("unmap").ok);
    state = WaitForProbe([](const json& s) { return s.value("visibility", "") == "hidden"; }, 5000ms);
    ASSERT_EQ(state.value("visibility", ""), "hidden") << "the page was not told that nobody sees it";
    const int asked = Requests(state);
    // Audio goes on for a while; a hidden page asks for nothing.
    std::this_thread::sleep_for(1500ms);
    EXPECT_EQ(Requests(ProbeState()), asked) << "scope requests went on while hidden";

    ASSERT_TRUE(host->Command("map").ok);
    state = WaitForProbe([&](const json& s) { return Visible(s) && Requests(s) > asked + 5; }, 5000ms);
    EXPECT_TRUE(Visible(state)) << state.dump();
    EXPECT_GT(Requests(state), asked + 5) << "the page did not resume";
    EXPECT_EQ(state.value("changes", 0), 2) << "hidden once, shown once";
    const ScreenImage again = Screenshot("shown-again", [&](const ScreenImage& image) { return TraceIn(image) > 200; });
    EXPECT_GT(TraceIn(again), 200) << "the scope does not draw again";
}

}  // namespace
}  // namespace cranzel::test
