// The editor's scale: the size arithmetic between logical editor pixels and the
// host's physical pixels, the choice between the host's factor and the desktop's
// scale, and what the view tells the host and the browser at each scale.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "framework/editor_scale.h"
#include "vst3/vst3_host.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "view_fixtures.h"

namespace cranzel::test {
namespace {
using Steinberg::IPlugViewContentScaleSupport;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

::testing::AssertionResult Is(const ViewRect& rect, int left, int top, int right, int bottom) {
    if (rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << rect.left << ", " << rect.top << ", " << rect.right << ", "
                                         << rect.bottom << ")";
}

TEST(EditorScaleArithmetic, ScaledLengthsAreTheCeilingOfTheProduct) {
    struct Case {
        int32_t logical;
        float scale;
        int32_t physical;
    };
    const Case cases[] = {
        {1024, 1.0f, 1024},
        {627, 1.0f, 627},  // scale 1: exactly as without a scale
        {1024, 1.5f, 1536},
        {627, 1.5f, 941},  // 940.5 rounds up, like the browser's edges
        {1024, 2.0f, 2048},
        {627, 2.0f, 1254},
        {1024, 3.0f, 3072},
        {627, 3.0f, 1881},
        {627, 1.25f, 784},
        {627, 1.75f, 1098},
        {1, 1.25f, 2},
        {0, 2.0f, 0},
        {341, 1.5f, 512},
        {209, 1.5f, 314},
        {-10, 2.0f, -20},
        {-5, 1.5f, -7},
        {627, 0.0f, 627},
        {627, -1.5f, 627},
        {627, kNan, 627},
        {627, kInfinity, 627},  // unusable: 1
        {INT32_MAX, 2.0f, INT32_MAX},
        {INT32_MIN, 2.0f, INT32_MIN},  // kept inside int32
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScaledLength(c.logical, c.scale), c.physical) << c.logical << " at " << c.scale;
}

TEST(EditorScaleArithmetic, LogicalLengthsAreTheLargestThatFit) {
    struct Case {
        int32_t physical;
        float scale;
        int32_t logical;
    };
    const Case cases[] = {
        {941, 1.5f, 627},  {940, 1.5f, 626},  {942, 1.5f, 628}, {1536, 1.5f, 1024}, {1254, 2.0f, 627},
        {1255, 2.0f, 627}, {1253, 2.0f, 626}, {2, 1.25f, 1},    {1, 1.25f, 0},      {0, 3.0f, 0},
        {-20, 2.0f, -10},  {941, 0.0f, 941},  {941, kNan, 941}, {1034, 1.0f, 1034},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogicalLength(c.physical, c.scale), c.logical) << c.physical << " at " << c.scale;
    // Far beyond any window: an answer at once, never past the side it came from.
    EXPECT_LE(LogicalLength(INT32_MAX, 1.5f), INT32_MAX);
    EXPECT_GT(LogicalLength(INT32_MAX, 1.5f), 1400000000);
}

TEST(EditorScaleArithmetic, EveryLogicalSizeSurvivesTheRoundTrip) {
    for (float scale : {1.0f, 1.1f, 1.25f, 1.5f, 1.75f, 2.0f, 2.25f, 2.5f, 3.0f, 4.0f})
        for (int32_t logical = 0; logical <= 4000; ++logical)
            ASSERT_EQ(LogicalLength(ScaledLength(logical, scale), scale), logical) << logical << " at " << scale;
}

TEST(EditorScaleChoice, TheHostsFactorWinsOverTheDesktopsOnceSet) {
    ContentScale scale;
    EXPECT_EQ(scale.Value(), 1.0f);
    EXPECT_FALSE(scale.SetDesktop(1.0f));  // no change
    EXPECT_TRUE(scale.SetDesktop(2.0f));
    EXPECT_EQ(scale.Value(), 2.0f);
    EXPECT_TRUE(scale.SetHostFactor(1.5f));
    EXPECT_EQ(scale.Value(), 1.5f);
    EXPECT_FALSE(scale.SetDesktop(3.0f)) << "the host's factor still decides";
    EXPECT_EQ(scale.Value(), 1.5f);
    EXPECT_FALSE(scale.SetHostFactor(1.5f));
    for (float unusable : {0.0f, -2.0f, kNan, kInfinity}) {
        EXPECT_FALSE(scale.SetHostFactor(unusable)) << unusable;
        EXPECT_FALSE(scale.SetDesktop(unusable)) << unusable;
    }
    EXPECT_EQ(scale.Value(), 1.5f);
    EXPECT_TRUE(scale.SetHostFactor(2.0f));
    EXPECT_EQ(scale.Value(), 2.0f);
}

struct ViewScale : ::testing::Test {
    Steinberg::IPtr<EditorRecordingCranzel> plug = EditorRecordingCranzel::Make();
    Steinberg::IPtr<RecordingFrame> frame = host::MakeHostObject<RecordingFrame>();
    int window = 0;

    Steinberg::IPtr<Steinberg::IPlugView> MakeViewAt(float desktop) {
        plug->desktopScale = desktop;
        return MakeView(*plug);
    }
    static Steinberg::tresult SetFactor(Steinberg::IPlugView* view, float factor) {
        Steinberg::FUnknownPtr<IPlugViewContentScaleSupport> scaling(view);
        return scaling ? scaling->setContentScaleFactor(factor) : Steinberg::kNoInterface;
    }
    static ViewRect Size(Steinberg::IPlugView* view) {
        ViewRect size;
        EXPECT_EQ(view->getSize(&size), kResultOk);
        return size;
    }
};

TEST_F(ViewScale, TheSizeIsTheDesktopsScaleOfTheEditorSizeBeforeTheHostSetsAFactor) {
    struct Case {
        float desktop;
        int width, height;
    };
    for (const Case& c :
         {Case{1.0f, 1024, 627}, Case{1.5f, 1536, 941}, Case{2.0f, 2048, 1254}, Case{3.0f, 3072, 1881}}) {
        auto view = MakeViewAt(c.desktop);
        EXPECT_TRUE(Is(Size(view), 0, 0, c.width, c.height)) << c.desktop;
    }
    // Asked when the view was made, with no window yet: hosts ask the size before attaching.
    ASSERT_FALSE(plug->scaleAskedFor.empty());
    EXPECT_EQ(plug->scaleAskedFor.back(), nullptr);
}

TEST_F(ViewScale, AHostsFactorDecidesWhateverTheDesktopSays) {
    auto view = MakeViewAt(2.0f);
    EXPECT_EQ(SetFactor(view, 1.5f), kResultOk);
    EXPECT_TRUE(Is(Size(view), 0, 0, 1536, 941));
    // Unusable factors change nothing.
    for (float unusable : {0.0f, -1.0f, kNan, kInfinity}) {
        EXPECT_EQ(SetFactor(view, unusable), kResultOk);
        EXPECT_TRUE(Is(Size(view), 0, 0, 1536, 941)) << unusable;
    }
    // A later view of the same plug-in keeps the host's factor over the desktop's.
    auto later = MakeViewAt(3.0f);
    EXPECT_TRUE(Is(Size(later), 0, 0, 1536, 941));
}

TEST_F(ViewScale, SizeLimitsAreTheEditorsLimitsAtTheScale) {
    auto view = MakeViewAt(2.0f);
    struct Case {
        ViewRect proposed;
        ViewRect expected;
    };
    const Case cases[] = {
        {{0, 0, 100, 5000}, {0, 0, 682, 3762}},        // 341 × 1881 logical, doubled
        {{10, 10, 2058, 1264}, {10, 10, 2058, 1264}},  // inside the limits: unchanged
        {{0, 0, 2049, 1255}, {0, 0, 2049, 1255}},      // an odd pixel inside: unchanged
        {{0, 0, 6146, 418}, {0, 0, 6144, 418}},        // past the largest width, by a logical pixel
    };
    for (const Case& c : cases) {
        ViewRect rect = c.proposed;
        EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
        EXPECT_TRUE(Is(rect, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom));
    }
}

TEST_F(ViewScale, ANewFactorWhileAttachedResizesTheViewAndRefitsTheBrowser) {
    auto view = MakeViewAt(1.0f);
    view->setFrame(frame);
    // Not attached yet: the host learns the size from getSize; nothing is asked.
    EXPECT_EQ(SetFactor(view, 1.25f), kResultOk);
    EXPECT_TRUE(frame->resizes.empty());
    EXPECT_TRUE(Is(Size(view), 0, 0, 1280, 784));

    ASSERT_EQ(view->attached(&window, vst3::EditorWindowType()), kResultTrue);
    EXPECT_TRUE(frame->resizes.empty()) << "the scale did not change on attaching";
    plug->resized.clear();

    EXPECT_EQ(SetFactor(view, 2.0f), kResultOk);
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes[0].view, view.get());
    EXPECT_TRUE(Is(frame->resizes[0].rect, 0, 0, 2048, 1254));
    // The page keeps its logical size; the browser covers the new size and is zoomed.
    ASSERT_EQ(plug->resized.size(), 1u);
    EXPECT_EQ(plug->resized[0], std::make_pair(1024, 627));
    EXPECT_EQ(plug->Browser().Bounds(), (BrowserBounds{0, 0, 2049, 1255}));
    EXPECT_EQ(plug->EditorWidth(), 1024);
    EXPECT_EQ(plug->EditorHeight(), 627);

    // The same factor again changes nothing.
    EXPECT_EQ(SetFactor(view, 2.0f), kResultOk);
    EXPECT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(view->removed(), kResultOk);
    // Removed: the next size is for getSize to tell.
    EXPECT_EQ(SetFactor(view, 3.0f), kResultOk);
    EXPECT_EQ(frame->resizes.size(), 1u);
    EXPECT_TRUE(Is(Size(view), 0, 0, 3072, 1881));
    view->setFrame(nullptr);
}

TEST_F(ViewScale, AWindowOnADesktopOfAnotherScaleResizesTheViewOnAttaching) {
    auto view = MakeViewAt(1.0f);
    view->setFrame(frame);
    plug->desktopScale = 1.5f;  // the window the host attaches is scaled otherwise
    ASSERT_EQ(view->attached(&window, vst3::EditorWindowType()), kResultTrue);
    EXPECT_EQ(plug->scaleAskedFor.back(), static_cast<void*>(&window));
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_TRUE(Is(frame->resizes[0].rect, 0, 0, 1536, 941));
    EXPECT_TRUE(Is(Size(view), 0, 0, 1536, 941));
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}

TEST_F(ViewScale, ThePlugInsOwnResizeRequestIsScaled) {
    auto view = MakeViewAt(1.5f);
    view->setFrame(frame);
    EXPECT_TRUE(plug->RequestEditorResize(800, 600));
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_TRUE(Is(frame->resizes[0].rect, 0, 0, 1200, 900));
    EXPECT_EQ(plug->EditorWidth(), 800);  // kept logical
    EXPECT_TRUE(Is(Size(view), 0, 0, 1200, 900));
    view->setFrame(nullptr);
}

TEST_F(ViewScale, TheStartupStepSizesTheBrowserAtTheScale) {
    auto view = MakeViewAt(1.5f);
    plug->OnBrowserReady();
    EXPECT_EQ(plug->Browser().Bounds(), (BrowserBounds{0, 0, 1537, 942}));
}

}  // namespace
}  // namespace cranzel::test
