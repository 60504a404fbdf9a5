// The browser's place in the parent window: logical coordinates at the editor's scale
// (the host's factor, else the window's DPI), right and bottom one pixel beyond, and
// the page zoomed by that same scale.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "platform/desktop_scale.h"
#include "platform/win_display_dpi.h"
#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2Bounds = WinBrowserTest;

// The expected bounds are edges (left, top, right, bottom), not a size; the applied text must
// match the logged call exactly, zoom included.
struct BoundsCase {
    const char* name;
    float x, y, width, height, scale;
    BrowserBounds expected;
    const char* applied;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const BoundsCase& c, std::ostream* out) { *out << c.name; }

// TEST_P needs the parameter interface, which the plain fixture behind WebView2Bounds lacks.
class ScaledBounds : public WinBrowserTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ScaledBounds, AreStoredAndAppliedWithTheScaleAsZoomFactor) {
    const BoundsCase& c = GetParam();
    ASSERT_TRUE(OpenAndWaitReady());
    // Opening logs calls of its own. They are dropped here because the whole log is compared
    // below, which also proves that bounds and zoom go out in a single call.
    fake->ClearCalls();
    view->SetBrowserBounds(c.x, c.y, c.width, c.height, c.scale);
    EXPECT_EQ(view->Browser().Bounds(), c.expected);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{c.applied}));
}

// Each edge is scaled and rounded up, then right and bottom get one more. At 1.5 the bottom is 627
// * 1.5 = 940.5, so 941, so 942. With the offset at scale 2 the right edge is (10 + 100) * 2 + 1 =
// 221. The fraction case tells rounding up from rounding to nearest: its bottom, 1.25, becomes 2
// and then 3. A scale of zero or NaN counts as 1, so 800 gives 801.
INSTANTIATE_TEST_SUITE_P(
    WebView2Bounds, ScaledBounds,
    ::testing::Values(
        BoundsCase{
            "scale1", 0, 0, 1024, 627, 1, {0, 0, 1025, 628}, "Controller.SetBoundsAndZoomFactor(0,0,1025,628, 1)"},
        BoundsCase{"scale1_5",
                   0,
                   0,
                   1024,
                   627,
                   1.5f,
                   {0, 0, 1537, 942},
                   "Controller.SetBoundsAndZoomFactor(0,0,1537,942, 1.5)"},
        BoundsCase{"scale2_offset",
                   10,
                   20,
                   100,
                   50,
                   2,
                   {20, 40, 221, 141},
                   "Controller.SetBoundsAndZoomFactor(20,40,221,141, 2)"},
        BoundsCase{"scale1_25_fraction",
                   0.5f,
                   0,
                   1,
                   1,
                   1.25f,
                   {1, 0, 3, 3},
                   "Controller.SetBoundsAndZoomFactor(1,0,3,3, 1.25)"},
        BoundsCase{
            "unusableZero", 0, 0, 800, 600, 0, {0, 0, 801, 601}, "Controller.SetBoundsAndZoomFactor(0,0,801,601, 1)"},
        BoundsCase{"unusableNaN",
                   0,
                   0,
                   800,
                   600,
                   std::numeric_limits<float>::quiet_NaN(),
                   {0, 0, 801, 601},
                   "Controller.SetBoundsAndZoomFactor(0,0,801,601, 1)"}));

// Bounds are computed and kept without a browser; opening then hands over the stored edges,
// without a second SetBoundsAndZoomFactor from the test.
TEST_F(WebView2Bounds, BoundsStoredBeforeTheBrowserExistsAreAppliedWhenItIsConfigured) {
    view->SetBrowserBounds(0, 0, 1024, 627, 1.5f);
    EXPECT_EQ(view->Browser().Bounds(), (BrowserBounds{0, 0, 1537, 942}));
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(Called("Controller.put_Bounds(0,0,1537,942)"));
}

TEST_F(WebView2Bounds, TheDesktopScaleIsTheWindowsDpiOver96) {
    const unsigned dpi = platform::WindowDpi(parent);
    ASSERT_GT(dpi, 0u) << "GetDpiForWindow is there under Wine";
    // 96 DPI gives 1, 144 gives 1.5.
    EXPECT_FLOAT_EQ(platform::DesktopScale(parent), static_cast<float>(dpi) / 96.0f);
    // Without a window no particular value is expected, just a factor that coordinates can be
    // multiplied by.
    EXPECT_GT(platform::DesktopScale(nullptr), 0.0f);
    EXPECT_TRUE(std::isfinite(platform::DesktopScale(nullptr)));
}

}  // namespace
}  // namespace cranzel::test
