// The editor on scaled desktops and in scaling hosts: the host sizes its window from
// the view's getSize, the browser window inside it must cover exactly that (its edge
// one pixel beyond, as the browser's bounds always are), and the page must fill it,
// laid out at its own size of 1024 × 627 CSS pixels and zoomed by the scale. The
// desktop's scale comes from the X resource Xft.dpi on the test's own server; a host
// that sets a content scale factor overrides it.

#include "e2e_fixture.h"
#include "page_geometry.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace cranzel::test {
namespace {

// Sets the desktop's DPI as desktops publish it; false when xrdb is not there.
bool SetXftDpi(const PrivateDisplay& display, int dpi) {
    const std::string command =
        "echo 'Xft.dpi: " + std::to_string(dpi) + "' | DISPLAY=" + display.Name() + " xrdb -nocpp -merge";
    return std::system(command.c_str()) == 0;
}

struct Size {
    int width = 0, height = 0;
};

class ScaledEditor : public EditorEndToEnd {
protected:
    // Room for the editor at 300 %.
    ScaledEditor() {
        screenWidth = 3200;
        screenHeight = 2000;
    }

    void SetUp() override {
        EditorEndToEnd::SetUp();
        if (IsSkipped()) return;
        if (!SetXftDpi(*display, 96)) GTEST_SKIP() << "no xrdb to set the desktop's DPI";
    }

    // The host window's size as the host itself reports it.
    Size HostSize() {
        const CommandResult answer = host->Command("size");
        Size size;
        if (answer.ok && answer.lines.size() == 1)
            std::istringstream(answer.lines[0].substr(5)) >> size.width >> size.height;
        return size;
    }

    // Waits until the host's window is `expected` and the browser's window inside it
    // covers it from the origin with the one pixel beyond; true when both came.
    bool WindowsAgreeAt(Size expected) {
        const auto window = static_cast<Window>(host->Window());
        bool agree = x->WaitFor([&] {
            const PixelRect outer = x->Geometry(window);
            const PixelRect inner = x->Geometry(x->BrowserWindow(window));
            return outer.width == expected.width && outer.height == expected.height && inner.x == 0 && inner.y == 0 &&
                   inner.width == expected.width + 1 && inner.height == expected.height + 1;
        });
        const Size reported = HostSize();
        const PixelRect inner = x->Geometry(x->BrowserWindow(window));
        EXPECT_EQ(reported.width, expected.width);
        EXPECT_EQ(reported.height, expected.height);
        EXPECT_TRUE(agree) << "browser window " << inner.width << "x" << inner.height << "+" << inner.x << "+"
                           << inner.y << " in a host window meant to be " << expected.width << "x" << expected.height;
        return agree && reported.width == expected.width && reported.height == expected.height;
    }

    // The lit pixels of the last control's ring, once the page has painted it at
    // `scale` and `settled` holds for them (a page that is resized and zoomed may show
    // a frame or two laid out for the new size before the new zoom); the screenshot is
    // kept as `name`.
    PixelRect LastRing(
        const std::string& name, double scale,
        const std::function<bool(const PixelRect&)>& settled = [](const PixelRect&) { return true; }) {
        const PixelRect band = RingBand(4, scale);
        const int enough = static_cast<int>(500 * scale * scale);
        const ScreenImage image = Screenshot(name, [&](const ScreenImage& shot) {
            return shot.Width() >= band.x + band.width && shot.Count(Lit, band) > enough &&
                   settled(shot.Bounds(Lit, band));
        });
        EXPECT_FALSE(image.Empty());
        if (image.Empty()) return {};
        EXPECT_GT(image.Count(Lit, band), enough) << "the bottom-right control is not painted where it belongs";
        const PixelRect ring = image.Bounds(Lit, band);
        // Inside the window, and not cut by the band: the whole ring is there.
        EXPECT_GT(ring.x, band.x);
        EXPECT_LT(ring.x + ring.width, std::min(band.x + band.width, image.Width()));
        EXPECT_LT(ring.y + ring.height, image.Height());
        return ring;
    }
};

struct DesktopCase {
    int dpi;
    Size size;  // getSize, and so the host's window
};

void PrintTo(const DesktopCase& c, std::ostream* out) { *out << c.dpi << " dpi"; }

class DesktopScale : public ScaledEditor, public ::testing::WithParamInterface<DesktopCase> {};

TEST_P(DesktopScale, TheHostWindowTheBrowserAndThePageAgree) {
    const DesktopCase c = GetParam();
    ASSERT_TRUE(SetXftDpi(*display, c.dpi));
    ASSERT_TRUE(StartHost(RealPageBundle()));
    ASSERT_TRUE(host->Command("process 40").ok);
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForTitle([](const std::string& title) { return title == "CRANZEL"; })) << Title();
    ASSERT_TRUE(WindowsAgreeAt(c.size));
    LastRing("dpi" + std::to_string(c.dpi), c.dpi / 96.0);
}

INSTANTIATE_TEST_SUITE_P(XftDpi, DesktopScale,
                         ::testing::Values(DesktopCase{96, {1024, 627}}, DesktopCase{144, {1536, 941}},
                                           DesktopCase{192, {2048, 1254}}),
                         [](const auto& info) { return std::to_string(info.param.dpi); });

TEST_F(ScaledEditor, TheDesktopScaleZoomsThePageAtItsOwnCssSize) {
    ASSERT_TRUE(SetXftDpi(*display, 192));
    ASSERT_TRUE(StartHost(ProbeBundle()));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WindowsAgreeAt({2048, 1254}));
    // 2049 × 1255 window pixels at zoom 2; canvases are sized by the ratio, so sharp.
    const nlohmann::json state = WaitForProbe([](const nlohmann::json& s) { return s["view"]["ratio"] == 2; });
    EXPECT_EQ(state["view"]["width"], 1024) << state.dump();
    EXPECT_EQ(state["view"]["height"], 627) << state.dump();
    EXPECT_EQ(state["view"]["ratio"], 2) << state.dump();
}

TEST_F(ScaledEditor, AHostsContentScaleWinsOverTheDesktops) {
    ASSERT_TRUE(SetXftDpi(*display, 192));
    ASSERT_TRUE(StartHost(ProbeBundle(), {}, {"--content-scale", "1.5"}));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WindowsAgreeAt({1536, 941}));
    const nlohmann::json state = WaitForProbe([](const nlohmann::json& s) { return s["view"]["ratio"] == 1.5; });
    EXPECT_EQ(state["view"]["ratio"], 1.5) << state.dump();
    // 1537 × 942 window pixels at zoom 1.5: the page's own size, give or take the
    // browser's extra pixel.
    EXPECT_GE(state["view"]["width"], 1024) << state.dump();
    EXPECT_LE(state["view"]["width"], 1025) << state.dump();
    EXPECT_GE(state["view"]["height"], 627) << state.dump();
    EXPECT_LE(state["view"]["height"], 628) << state.dump();
}

TEST_F(ScaledEditor, ANewFactorWhileOpenResizesTheViewAndThePageFollows) {
    ASSERT_TRUE(StartHost(RealPageBundle()));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(WaitForTitle([](const std::string& title) { return title == "CRANZEL"; })) << Title();
    ASSERT_TRUE(WindowsAgreeAt({1024, 627}));
    const PixelRect atOne = LastRing("scale1", 1.0);
    ASSERT_GT(atOne.width, 0);

    struct Step {
        const char* factor;
        double scale;
        Size size;
    };
    for (const Step& step :
         {Step{"2", 2.0, {2048, 1254}}, Step{"3", 3.0, {3072, 1881}}, Step{"1.5", 1.5, {1536, 941}}}) {
        SCOPED_TRACE(step.factor);
        ASSERT_TRUE(host->Command(std::string("scale ") + step.factor).ok);
        ASSERT_TRUE(WindowsAgreeAt(step.size));
        // The page is the same page, zoomed: the ring is where and as large as at 100 %,
        // times the scale, within a few pixels of rounding and antialiasing.
        const double slack = 2 + step.scale;
        const auto zoomed = [&](const PixelRect& ring) {
            return std::abs(ring.x - atOne.x * step.scale) <= slack &&
                   std::abs(ring.y - atOne.y * step.scale) <= slack &&
                   std::abs(ring.width - atOne.width * step.scale) <= 2 * slack &&
                   std::abs(ring.height - atOne.height * step.scale) <= 2 * slack;
        };
        const PixelRect ring = LastRing(std::string("scale") + step.factor, step.scale, zoomed);
        EXPECT_NEAR(ring.x, atOne.x * step.scale, slack);
        EXPECT_NEAR(ring.y, atOne.y * step.scale, slack);
        EXPECT_NEAR(ring.width, atOne.width * step.scale, 2 * slack);
        EXPECT_NEAR(ring.height, atOne.height * step.scale, 2 * slack);
    }
}

}  // namespace
}  // namespace cranzel::test
