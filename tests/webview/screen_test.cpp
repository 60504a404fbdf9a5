// What the host's window shows of the page, and who has the keyboard. These tests
// read the screen and the X server's focus, so they run alone (RUN_SERIAL): another
// test's window on top would change what they see.

#include <gtest/gtest.h>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

class Screen : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        WriteStandardPage();
        ASSERT_TRUE(OpenAndWaitReady());
        ASSERT_TRUE(Navigate());
        ASSERT_TRUE(WaitForMessage("\"boot\""));
    }
};

TEST_F(Screen, IsEmbeddedAtItsBoundsAndPaints) {
    view->SetBrowserBounds(0, 0, 400, 300, 1);
    auto placed = [&] {
        const auto children = parent->Children();
        return children.size() == 1 && children[0].viewable && children[0].width == 401 && children[0].height == 301;
    };
    ASSERT_TRUE(WaitFor(placed)) << "the browser window is not a viewable 401x301 child of the host window";
    // The page's background (#0ac81e) inside the bounds, the host's black outside.
    ASSERT_TRUE(WaitFor([&] { return parent->PixelAt(200, 150) == 0x0ac81e; }));
    EXPECT_EQ(parent->PixelAt(600, 400), 0x000000u);
}

TEST_F(Screen, DoesNotTakeTheKeyboardFocusFromTheHost) {
    parent->TakeFocus();
    Evaluate("document.getElementById('field').focus(); 0");
    ASSERT_TRUE(Navigate());
    EXPECT_EQ(parent->FocusedWindow(), parent->XWindow());
}

}  // namespace
}  // namespace cranzel::test
