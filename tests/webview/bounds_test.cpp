// The browser's rectangle from logical coordinates and the display's DPI, stored in
// every state of the browser.

#include <gtest/gtest.h>

#include "editor/web_view.h"

namespace cranzel::test {
namespace {

class BoundsOwner final : public IWebView {
public:
    using IWebView::Browser;
};

TEST(BrowserBounds, AreTheCeilingOfTheScaledEdgesWithRightAndBottomOneBeyond) {
    struct Case {
        float dpi;
        float x, y, width, height;
        BrowserBounds expected;
    };
    const Case cases[] = {
        {96.0f, 0, 0, 1024, 627, {0, 0, 1025, 628}},
        {144.0f, 0, 0, 1024, 627, {0, 0, 1537, 942}},
        {120.0f, 0.5f, 0.25f, 100, 50, {1, 1, 127, 64}},  // 1.25: 0.625, 0.3125, 125.625, 62.8125
        {96.0f, -10.5f, 2, 20, 20, {-10, 2, 11, 23}},
        {192.0f, 3, 4, 0, 0, {6, 8, 7, 9}},
    };
    for (const Case& c : cases) {
        BoundsOwner owner;
        owner.Browser().SetDpiSource([&] { return c.dpi; });
        owner.SetBrowserBounds(c.x, c.y, c.width, c.height, 1.0f);
        const BrowserBounds bounds = owner.Browser().Bounds();
        EXPECT_EQ(bounds, c.expected) << c.dpi << " dpi: " << bounds.left << "," << bounds.top << ","
                                      << bounds.right << "," << bounds.bottom;
    }
}

TEST(BrowserBounds, StayInsideTheIntegerRangeAndTreatAnUnusableDpiAsScaleOne) {
    BoundsOwner owner;
    owner.Browser().SetDpiSource([] { return 96.0f; });
    owner.SetBrowserBounds(-3e9f, 0, 6e9f, 1e10f, 1.0f);
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{INT32_MIN, 0, INT32_MAX, INT32_MAX}));
    for (float dpi : {0.0f, -96.0f, __builtin_nanf("")}) {
        owner.Browser().SetDpiSource([dpi] { return dpi; });
        owner.SetBrowserBounds(0, 0, 1024, 627, 1.0f);
        EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 1025, 628})) << dpi;
    }
}

TEST(BrowserBounds, WithoutABrowserNothingElseHappens) {
    BoundsOwner owner;
    owner.Browser().SetDpiSource([] { return 96.0f; });
    owner.SetBrowserBounds(0, 0, 10, 10, 2.0f);
    owner.NavigateToFile("/tmp/index.html");
    owner.NavigateToHtml("<p>x</p>");
    owner.CloseBrowser();
    EXPECT_FALSE(owner.Browser().BrowserExists());
    EXPECT_EQ(owner.Browser().HelperProcessId(), -1);
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 11, 11}));
}

}  // namespace
}  // namespace cranzel::test
