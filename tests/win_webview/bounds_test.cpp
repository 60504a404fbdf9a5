// The browser's place in the parent window: logical coordinates scaled by the
// window's DPI, right and bottom one pixel beyond, the page zoomed by the scale given.

#include <gtest/gtest.h>

#include <ostream>

#include <cmath>

#include "platform/win_web_view_system.h"
#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2Bounds = WinBrowserTest;

struct BoundsCase {
    float dpi;
    float x, y, width, height, scale;
    BrowserBounds expected;
    const char* applied;
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const BoundsCase& c, std::ostream* out) { *out << "dpi" << c.dpi << "_zoom" << c.scale; }

class ScaledBounds : public WinBrowserTest, public ::testing::WithParamInterface<BoundsCase> {};

TEST_P(ScaledBounds, AreStoredAndAppliedWithTheZoomFactor) {
    const BoundsCase& c = GetParam();
    view->Browser().SetDpiSource([dpi = c.dpi] { return dpi; });
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    view->SetBrowserBounds(c.x, c.y, c.width, c.height, c.scale);
    EXPECT_EQ(view->Browser().Bounds(), c.expected);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{c.applied}));
}

INSTANTIATE_TEST_SUITE_P(
    WebView2Bounds, ScaledBounds,
    ::testing::Values(
        BoundsCase{96, 0, 0, 1024, 627, 1, {0, 0, 1025, 628}, "Controller.SetBoundsAndZoomFactor(0,0,1025,628, 1)"},
        BoundsCase{144, 0, 0, 1024, 627, 1, {0, 0, 1537, 942}, "Controller.SetBoundsAndZoomFactor(0,0,1537,942, 1)"},
        BoundsCase{192, 10, 20, 100, 50, 2, {20, 40, 221, 141}, "Controller.SetBoundsAndZoomFactor(20,40,221,141, 2)"},
        BoundsCase{120, 0.5f, 0, 1, 1, 1.5f, {1, 0, 3, 3}, "Controller.SetBoundsAndZoomFactor(1,0,3,3, 1.5)"},
        BoundsCase{0, 0, 0, 800, 600, 1, {0, 0, 801, 601}, "Controller.SetBoundsAndZoomFactor(0,0,801,601, 1)"}));

TEST_F(WebView2Bounds, BoundsStoredBeforeTheBrowserExistsAreAppliedWhenItIsConfigured) {
    view->Browser().SetDpiSource([] { return 144.0f; });
    view->SetBrowserBounds(0, 0, 1024, 627, 1);
    EXPECT_EQ(view->Browser().Bounds(), (BrowserBounds{0, 0, 1537, 942}));
    ASSERT_TRUE(OpenAndWaitReady());
    EXPECT_TRUE(Called("Controller.put_Bounds(0,0,1537,942)"));
}

TEST_F(WebView2Bounds, TheWindowsDpiComesFromTheSystem) {
    ASSERT_TRUE(OpenAndWaitReady());
    const unsigned dpi = platform::WindowDpi(parent);
    ASSERT_GT(dpi, 0u) << "GetDpiForWindow is there under Wine";
    fake->ClearCalls();
    view->SetBrowserBounds(0, 0, 1024, 627, 1);
    const float s = static_cast<float>(dpi) / 96.0f;
    const BrowserBounds expected{0, 0, static_cast<int32_t>(std::ceil(s * 1024.0f)) + 1,
                                 static_cast<int32_t>(std::ceil(s * 627.0f)) + 1};
    EXPECT_EQ(view->Browser().Bounds(), expected);
}

}  // namespace
}  // namespace cranzel::test
