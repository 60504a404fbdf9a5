// What the host learns and may change about the editor's window: the platform type,
// attaching to a window of another type, the size, the size limits and resizing.

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "vst3/vst3_host.h"
#include "view_fixtures.h"

namespace cranzel::test {
namespace {
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

// Drives the editor's view as a host would, through IPlugView, and compares its answers with a
// 1024 by 627 editor. Each test gets a fresh plug-in and a view made from it, so the plug-in is
// declared first and the view is let go before it. The plug-in's openedIn list shows whether
// attaching really opened an editor.
struct ViewSize : ::testing::Test {
    Steinberg::IPtr<EditorRecordingCranzel> plug = EditorRecordingCranzel::Make();
    Steinberg::IPtr<Steinberg::IPlugView> view = MakeView(*plug);
};

// The platform's own window type: "X11EmbedWindowID" on Linux, "HWND" on Windows.
bool IsThisPlatformsType(const char* type) { return std::strcmp(type, vst3::EditorWindowType()) == 0; }

TEST_F(ViewSize, OnlyThePlatformsWindowTypeIsSupported) {
    // Near misses in case, a trailing space and the empty text demand a comparison of the whole
    // string.
    for (const char* type : {"HWND", "NSView", "HIView", "UIView", "X11EmbedWindowID", "X11EmbedWindowId",
                             "X11EmbedWindowID ", "HWND ", "hwnd", ""})
        EXPECT_EQ(view->isPlatformTypeSupported(type), IsThisPlatformsType(type) ? kResultTrue : kResultFalse) << type;
    EXPECT_EQ(view->isPlatformTypeSupported(nullptr), kResultFalse);
    // Still demands one acceptance if the platform's type were missing from the list above.
    EXPECT_EQ(view->isPlatformTypeSupported(vst3::EditorWindowType()), kResultTrue);
}

TEST_F(ViewSize, AttachingToAnotherWindowTypeOpensNothing) {
    int window = 0;
    const char* other = IsThisPlatformsType(Steinberg::kPlatformTypeHWND) ? Steinberg::kPlatformTypeX11EmbedWindowID
                                                                          : Steinberg::kPlatformTypeHWND;
    // Attaching answers kResultTrue even for a type it cannot use, so the proof is the empty
    // openedIn below.
    EXPECT_EQ(view->attached(&window, other), kResultTrue);
    EXPECT_EQ(view->attached(&window, nullptr), kResultTrue);
    EXPECT_TRUE(plug->openedIn.empty());
    EXPECT_EQ(view->removed(), kResultOk);
}

TEST_F(ViewSize, ReportsTheEditorSize) {
    ViewRect size(1, 2, 3, 4);
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.left, 0);
    EXPECT_EQ(size.top, 0);
    EXPECT_EQ(size.right, 1024);
    EXPECT_EQ(size.bottom, 627);
    EXPECT_NE(view->getSize(nullptr), kResultOk);
}

TEST_F(ViewSize, ConstrainsProposedSizesToTheEditorLimits) {
    struct Case {
        ViewRect proposed;
        ViewRect expected;
    };
    // Each side is clamped alone, without keeping the aspect ratio. In the third row the width
    // 4050 becomes 3072, so right is -50 + 3072 = 3022, and the height 80 becomes 209, so bottom
    // is 229. The last row's width does not fit in a 32-bit int, so a plain int subtraction would
    // overflow.
    const Case cases[] = {
        {{0, 0, 100, 5000}, {0, 0, 341, 1881}},
        {{10, 10, 1034, 637}, {10, 10, 1034, 637}},    // inside the limits: unchanged
        {{-50, 20, 4000, 100}, {-50, 20, 3022, 229}},  // both sides clamped from the origin
        {{0, 0, 341, 209}, {0, 0, 341, 209}},          // the smallest editor
        {{0, 0, 3072, 1881}, {0, 0, 3072, 1881}},      // the largest editor
        {{500, 500, 400, 400}, {500, 500, 841, 709}},  // inverted: the minimum
        {{INT_MIN, 0, INT_MAX, 300}, {INT_MIN, 0, INT_MIN + 3072, 300}},
    };
    for (const Case& c : cases) {
        ViewRect rect = c.proposed;
        EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
        EXPECT_EQ(rect.left, c.expected.left);
        EXPECT_EQ(rect.top, c.expected.top);
        EXPECT_EQ(rect.right, c.expected.right);
        EXPECT_EQ(rect.bottom, c.expected.bottom);
    }
    EXPECT_NE(view->checkSizeConstraint(nullptr), kResultOk);
}

TEST_F(ViewSize, TheHostMayNotResizeThisEditor) {
    EXPECT_EQ(view->canResize(), kResultFalse);
    // This size lies within the limits, so the refusal is not about its dimensions.
    ViewRect bigger(0, 0, 1200, 700);
    EXPECT_EQ(view->onSize(&bigger), kResultFalse);
    EXPECT_EQ(view->onSize(nullptr), kResultFalse);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 1024);
    EXPECT_EQ(size.bottom, 627);
    EXPECT_EQ(view->onWheel(1.0f), kResultFalse);
    EXPECT_EQ(view->onFocus(true), kResultFalse);
}

}  // namespace
}  // namespace cranzel::test
