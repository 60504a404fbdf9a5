// How the host gets, keeps and lets go of the editor view: the view name, the
// interfaces it answers, the reference it holds on the plug-in, the run loop it
// hands over before the editor opens, and resize requests from the plug-in before,
// during and after the view's life.

#include <gtest/gtest.h>

#include "vst3/vst3_host.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "view_fixtures.h"

namespace cranzel::test {
namespace {
using Steinberg::FUnknown;
using Steinberg::IPlugView;
using Steinberg::kResultOk;
using Steinberg::kResultTrue;
using Steinberg::ViewRect;

bool SameRect(const ViewRect& a, const ViewRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ViewLifetime, OnlyTheExactNameEditorMakesAView) {
    struct Case {
        const char* name;
        bool makesView;
    };
    const Case cases[] = {{"editor", true},   {"Editor", false}, {"EDITOR", false}, {"editor2", false},
                          {"editor ", false}, {"edito", false},  {"", false},       {nullptr, false}};
    auto plug = EditorRecordingCranzel::Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        IPlugView* view = plug->createView(c.name);
        EXPECT_EQ(view != nullptr, c.makesView);
        if (view) {
            EXPECT_EQ(RefCount(view), 1u) << "the host's reference is the only one";
            view->release();
        }
    }
}

TEST(ViewLifetime, AnswersItsThreeInterfacesAsOneObject) {
    auto plug = EditorRecordingCranzel::Make();
    auto view = MakeView(*plug);
    ASSERT_TRUE(view);

    void* unknown = nullptr;
    ASSERT_EQ(view->queryInterface(FUnknown::iid, &unknown), kResultOk);
    EXPECT_EQ(unknown, static_cast<void*>(view.get()));
    static_cast<FUnknown*>(unknown)->release();

    void* scale = nullptr;
    ASSERT_EQ(view->queryInterface(Steinberg::IPlugViewContentScaleSupport::iid, &scale), kResultOk);
    auto* scaleSupport = static_cast<Steinberg::IPlugViewContentScaleSupport*>(scale);
    void* identity = nullptr;
    ASSERT_EQ(scaleSupport->queryInterface(FUnknown::iid, &identity), kResultOk);
    EXPECT_EQ(identity, static_cast<void*>(view.get()));
    static_cast<FUnknown*>(identity)->release();
    EXPECT_EQ(scaleSupport->setContentScaleFactor(2.0f), kResultOk);
    scaleSupport->release();

    void* again = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &again), kResultOk);
    static_cast<IPlugView*>(again)->release();

    for (const Steinberg::FUID* other :
         {&Steinberg::IPlugFrame::iid, &Steinberg::Vst::IEditController::iid, &Steinberg::FObject::iid}) {
        void* obj = reinterpret_cast<void*>(1);
        EXPECT_EQ(view->queryInterface(*other, &obj), Steinberg::kNoInterface);
        EXPECT_EQ(obj, nullptr);
    }
    EXPECT_EQ(RefCount(view.get()), 1u);
}

TEST(ViewLifetime, TheViewKeepsThePlugInAliveUntilItGoes) {
    auto plug = EditorRecordingCranzel::Make();
    auto* component = static_cast<Steinberg::Vst::IEditController*>(plug.get());
    const auto alone = RefCount(component);
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(RefCount(component), alone + 1);
    EXPECT_EQ(plug->LastEditorView(), view);

    // The host lets go of the plug-in first: the view still reaches it.
    Steinberg::IPtr<EditorRecordingCranzel> host = plug;
    plug = nullptr;
    ViewRect size;
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(view->release(), 0u);
    EXPECT_EQ(RefCount(component), alone);
    EXPECT_EQ(host->LastEditorView(), nullptr);
}

TEST(ViewLifetime, ResizeRequestsReachOnlyALiveViewWithAFrame) {
    auto plug = EditorRecordingCranzel::Make();
    auto frame = host::MakeHostObject<RecordingFrame>();
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);

    // No frame yet: only the stored size changes.
    EXPECT_TRUE(plug->RequestEditorResize(800, 600));
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_TRUE(SameRect(size, ViewRect(0, 0, 800, 600)));

    // With a frame: the host is asked, once per change.
    view->setFrame(frame);
    EXPECT_TRUE(plug->RequestEditorResize(900, 500));
    EXPECT_TRUE(plug->RequestEditorResize(900, 500));
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes[0].view, view);
    EXPECT_TRUE(SameRect(frame->resizes[0].rect, ViewRect(0, 0, 900, 500)));

    // The frame taken back: nothing reaches it.
    view->setFrame(nullptr);
    EXPECT_TRUE(plug->RequestEditorResize(700, 400));
    EXPECT_EQ(frame->resizes.size(), 1u);

    // The view gone (with its frame set): nothing reaches it or its frame, and the
    // size is still kept. Under the address sanitizer a use of the freed view fails here.
    view->setFrame(frame);
    view->release();
    EXPECT_TRUE(plug->RequestEditorResize(640, 480));
    EXPECT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(plug->EditorWidth(), 640);
    EXPECT_EQ(plug->EditorHeight(), 480);
}

TEST(ViewLifetime, AnOlderViewGoingAwayLeavesTheNewerOneInCharge) {
    auto plug = EditorRecordingCranzel::Make();
    auto frame = host::MakeHostObject<RecordingFrame>();
    IPlugView* older = plug->createView("editor");
    auto newer = MakeView(*plug);
    ASSERT_NE(older, nullptr);
    newer->setFrame(frame);
    older->setFrame(frame);  // a frame for a view that is no longer the last one
    older->release();
    EXPECT_EQ(plug->LastEditorView(), newer.get());

    EXPECT_TRUE(plug->RequestEditorResize(500, 400));
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes[0].view, newer.get());
}

TEST(ViewLifetime, AViewReleasedWhileAttachedClosesItsEditor) {
    auto plug = EditorRecordingCranzel::Make();
    int window = 0;

    IPlugView* forgotten = plug->createView("editor");
    ASSERT_NE(forgotten, nullptr);
    EXPECT_EQ(forgotten->attached(&window, vst3::EditorWindowType()), kResultTrue);
    forgotten->release();  // the host never called removed
    EXPECT_EQ(plug->closes, 1);

    // An older attached view going away leaves the editor of the newer one open.
    IPlugView* older = plug->createView("editor");
    EXPECT_EQ(older->attached(&window, vst3::EditorWindowType()), kResultTrue);
    auto newer = MakeView(*plug);
    EXPECT_EQ(newer->attached(&window, vst3::EditorWindowType()), kResultTrue);
    older->release();
    EXPECT_EQ(plug->closes, 1);
    EXPECT_EQ(newer->removed(), kResultOk);
    EXPECT_EQ(plug->closes, 2);
}

}  // namespace
}  // namespace cranzel::test
