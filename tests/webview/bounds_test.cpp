// The browser's rectangle from logical coordinates and the editor's scale, stored in
// every state of the browser.

#include <gtest/gtest.h>

#include "webview/web_view.h"

namespace cranzel::test {
namespace {

// Passes logical rectangles and scales to SetBrowserBounds on an owner that never opens a browser,
// then reads back the stored integer rectangle. BoundsOwner makes the Browser accessor public so
// the tests can reach that rectangle. The cases cover rounding, the integer limits, unusable
// scales and calls made with no browser.
class BoundsOwner final : public IWebView {
public:
    using IWebView::Browser;
};

TEST(BrowserBounds, AreTheCeilingOfTheScaledEdgesWithRightAndBottomOneBeyond) {
    struct Case {
        float scale;
        float x, y, width, height;
        BrowserBounds expected;
    };
    // Left and top are the scaled edges rounded up; right and bottom then take one more. At scale
    // 1.5 the bottom edge is 627 * 1.5 = 940.5, which gives 941 and then 942.
    const Case cases[] = {
        {1.0f, 0, 0, 1024, 627, {0, 0, 1025, 628}},     {1.5f, 0, 0, 1024, 627, {0, 0, 1537, 942}},
        {2.0f, 0, 0, 1024, 627, {0, 0, 2049, 1255}},    {3.0f, 0, 0, 1024, 627, {0, 0, 3073, 1882}},
        {1.25f, 0.5f, 0.25f, 100, 50, {1, 1, 127, 64}},  // 0.625, 0.3125, 125.625, 62.8125
        {1.0f, -10.5f, 2, 20, 20, {-10, 2, 11, 23}},    {2.0f, 3, 4, 0, 0, {6, 8, 7, 9}},
    };
    for (const Case& c : cases) {
        BoundsOwner owner;
        owner.SetBrowserBounds(c.x, c.y, c.width, c.height, c.scale);
        const BrowserBounds bounds = owner.Browser().Bounds();
        EXPECT_EQ(bounds, c.expected) << "scale " << c.scale << ": " << bounds.left << "," << bounds.top << ","
                                      << bounds.right << "," << bounds.bottom;
    }
}

TEST(BrowserBounds, StayInsideTheIntegerRangeAndTreatAnUnusableScaleAsOne) {
    BoundsOwner owner;
    // The right edge is -3e9 + 6e9 = 3e9, so it must stop at INT32_MAX without the extra one
    // wrapping it.
    owner.SetBrowserBounds(-3e9f, 0, 6e9f, 1e10f, 1.0f);
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{INT32_MIN, 0, INT32_MAX, INT32_MAX}));
    for (float scale : {0.0f, -1.5f, __builtin_nanf(""), __builtin_inff()}) {
        owner.SetBrowserBounds(0, 0, 1024, 627, scale);
        EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 1025, 628})) << scale;
    }
}

TEST(BrowserBounds, WithoutABrowserNothingElseHappens) {
    BoundsOwner owner;
    owner.SetBrowserBounds(0, 0, 10, 10, 2.0f);
    owner.NavigateToFile("/tmp/index.html");
    owner.NavigateToHtml("<p>x</p>");
    owner.CloseBrowser();
    EXPECT_FALSE(owner.Browser().BrowserExists());
    EXPECT_EQ(owner.Browser().HelperProcessId(), -1);
    // The stored rectangle survives CloseBrowser: 10 * 2 = 20, plus one.
    EXPECT_EQ(owner.Browser().Bounds(), (BrowserBounds{0, 0, 21, 21}));
}

}  // namespace
}  // namespace cranzel::test
