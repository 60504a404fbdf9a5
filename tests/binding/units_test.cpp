// Units (root and parameter groups), the preset names, the track the host reports
// and the link between the plug-in and its editor view.

#include <gtest/gtest.h>

#include <string>

#include "pluginterfaces/base/fstrdefs.h"
#include "vst3/vst3_cranzel.h"
#include "host_fixtures.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstchannelcontextinfo.h"
#include "public.sdk/source/common/pluginview.h"
#include "test_plug.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;

struct ExpectedUnit {
    Vst::UnitID id;
    Vst::UnitID parent;
    const char* name;
};

// Checks the count first, so that the loop asks only for units that exist. A failed ASSERT leaves
// this helper, not the calling test.
void ExpectUnits(TestPlug& plug, const std::vector<ExpectedUnit>& expected) {
    ASSERT_EQ(plug.getUnitCount(), static_cast<Steinberg::int32>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        Vst::UnitInfo info{};
        ASSERT_EQ(plug.getUnitInfo(static_cast<Steinberg::int32>(i), info), kResultOk);
        EXPECT_EQ(info.id, expected[i].id);
        EXPECT_EQ(info.parentUnitId, expected[i].parent);
        EXPECT_EQ(Narrow(info.name), expected[i].name);
        // Holds for every unit, even when the plug-in has presets: the units themselves point to
        // no program list.
        EXPECT_EQ(info.programListId, Vst::kNoProgramListId);
    }
}

TEST(Units, OnlyTheRootWithoutGroups) {
    auto plug = TestPlug::Make();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    ExpectUnits(*plug, {{Vst::kRootUnitId, Vst::kNoParentUnitId, "Root"}});
    Vst::UnitInfo info{};
    // The root is the single unit, so index 0 is the only valid one; both neighbours are refused.
    EXPECT_EQ(plug->getUnitInfo(1, info), kResultFalse);
    EXPECT_EQ(plug->getUnitInfo(-1, info), kResultFalse);
    EXPECT_EQ(plug->getProgramListCount(), 0);
    Vst::UnitID unit = -7;
    EXPECT_EQ(plug->getUnitByBus(Vst::kAudio, Vst::kInput, 0, 0, unit), kResultFalse);
    EXPECT_EQ(plug->setUnitProgramData(0, 0, nullptr), kResultFalse);
    EXPECT_EQ(plug->getSelectedUnit(), Vst::kRootUnitId);
    // The selection is stored without a check against the existing units: 3 is accepted although
    // only the root exists.
    EXPECT_EQ(plug->selectUnit(3), kResultOk);
    EXPECT_EQ(plug->getSelectedUnit(), 3);
}

// Units are numbered from 1 as new group names turn up. "Filter" is met at parameter 0 and gets 1,
// "Amp" at parameter 2 gets 2, and parameter 3 joins unit 1 again. "Level" has no group and stays
// with the root, 0.
TEST(Units, OnePerGroupInTheOrderTheGroupsAreMet) {
    TestPlugSpec spec;
    spec.paramCount = 4;
    spec.initParams = [](IEditorDelegate& plug) {
        plug.GetParam(0)->InitFloat("Cutoff", 50.0, 0.0, 100.0, 0.1, "%", "Filter");
        plug.GetParam(1)->InitFloat("Level", 50.0, 0.0, 100.0, 0.1, "%");
        plug.GetParam(2)->InitFloat("Drive", 50.0, 0.0, 100.0, 0.1, "%", "Amp");
        plug.GetParam(3)->InitFloat("Resonance", 50.0, 0.0, 100.0, 0.1, "%", "Filter");
    };
    auto plug = TestPlug::Make(spec);
    for (int round = 0; round < 2; ++round) {  // a second initialize builds the same units again
        SCOPED_TRACE(round);
        ASSERT_EQ(plug->initialize(nullptr), kResultOk);
        ExpectUnits(*plug, {{0, -1, "Root"}, {1, 0, "Filter"}, {2, 0, "Amp"}});
        EXPECT_EQ(plug->ParamGroups(), (std::vector<std::string>{"Filter", "Amp"}));
        const Vst::UnitID expectedUnits[] = {1, 0, 2, 1};
        for (int i = 0; i < 4; ++i) {
            Vst::ParameterInfo info{};
            // The host's list has one parameter ahead of the plug-in's own, so plug-in parameter i
            // is found at index i + 1.
            ASSERT_EQ(plug->getParameterInfo(i + 1, info), kResultOk);
            EXPECT_EQ(info.unitId, expectedUnits[i]) << "parameter " << i;
        }
        // Ends the round so that the next initialize starts afresh. Groups left over from the
        // first round would show up as extra units or repeated names.
        ASSERT_EQ(plug->terminate(), kResultOk);
    }
}

TEST(Units, ProgramNamesAreThePresetNamesUnderThePresetList) {
    auto cranzel = Steinberg::owned(new Cranzel());
    ASSERT_EQ(cranzel->initialize(nullptr), kResultOk);
    Vst::String128 name{};
    ASSERT_EQ(cranzel->getProgramName(kPresetListId, 0, name), kResultOk);
    EXPECT_EQ(Narrow(name), "Default");
    // Leaves a character in the buffer, so that the empty name below proves it was overwritten and
    // not just left alone.
    name[0] = Steinberg::Vst::TChar('x');
    ASSERT_EQ(cranzel->getProgramName(kPresetListId, 1, name), kResultOk);
    EXPECT_EQ(Narrow(name), "");
    // An index outside the presets still succeeds; it is a wrong list ID that is refused, as the
    // next line shows.
    EXPECT_EQ(cranzel->getProgramName(kPresetListId, -1, name), kResultOk);
    EXPECT_EQ(cranzel->getProgramName(0, 0, name), kResultFalse);

    // With no presets even index 0 of the preset list fails, unlike an index past the end of a
    // list that has some.
    TestPlugSpec noPresets;
    noPresets.presetCount = 0;
    auto plug = TestPlug::Make(noPresets);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    EXPECT_EQ(plug->getProgramName(kPresetListId, 0, name), kResultFalse);
}

TEST(ChannelContext, EachKeyIsReadWhenTheHostGivesIt) {
    namespace Context = Vst::ChannelContext;
    // No initialize here: the channel context is accepted by a plug-in that has only been
    // constructed.
    auto plug = TestPlug::Make();
    EXPECT_EQ(plug->setChannelContextInfos(nullptr), kResultFalse);

    auto colorOnly = host::MakeHostObject<AttributeList>();
    // The colour is packed as alpha, red, green, blue from the top byte down, so 0xFF102030 gives
    // 0x10, 0x20 and 0x30.
    colorOnly->setInt(Context::kChannelColorKey, 0xFF102030);
    ASSERT_EQ(plug->setChannelContextInfos(colorOnly.get()), kResultOk);
    int red = -1, green = -1, blue = -1;
    plug->TrackColor(red, green, blue);
    EXPECT_EQ(red, 0x10);
    EXPECT_EQ(green, 0x20);
    EXPECT_EQ(blue, 0x30);
    // TrackName must overwrite this with an empty string, because no list has given a name yet.
    std::string name = "untouched";
    plug->TrackName(name);
    EXPECT_EQ(name, "");

    auto full = host::MakeHostObject<AttributeList>();
    full->setString(Context::kChannelNameKey, STR16("Gitarre \u00fcber alles"));
    // The length counts UTF-16 units: 7 + 1 + 4 + 1 + 5 = 18. As UTF-8 the name takes 19 bytes,
    // because the ü needs two.
    full->setInt(Context::kChannelNameLengthKey, 18);
    full->setInt(Context::kChannelIndexKey, 7);
    full->setInt(Context::kChannelIndexNamespaceOrderKey, 2);
    full->setString(Context::kChannelIndexNamespaceKey, STR16("Mixer Bus"));
    full->setInt(Context::kChannelIndexNamespaceLengthKey, 9);
    ASSERT_EQ(plug->setChannelContextInfos(full.get()), kResultOk);
    plug->TrackName(name);
    // The literal is split because "b" and "e" are hex digits and would otherwise be taken into
    // the \xbc escape.
    EXPECT_EQ(name,
              "Gitarre \xc3\xbc"
              "ber alles");
    std::string space;
    plug->TrackNamespace(space);
    EXPECT_EQ(space, "Mixer Bus");
    EXPECT_EQ(plug->TrackIndex(), 7);
    EXPECT_EQ(plug->TrackNamespaceIndex(), 2);
    plug->TrackColor(red, green, blue);  // not in this list: the earlier colour stays
    EXPECT_EQ(blue, 0x30);

    // Without its length the name is not read; a shorter length cuts it.
    auto nameWithoutLength = host::MakeHostObject<AttributeList>();
    nameWithoutLength->setString(Context::kChannelNameKey, STR16("Ignored"));
    // Succeeds although the name is ignored, and the one from the previous list stays.
    ASSERT_EQ(plug->setChannelContextInfos(nameWithoutLength.get()), kResultOk);
    plug->TrackName(name);
    EXPECT_EQ(name,
              "Gitarre \xc3\xbc"
              "ber alles");
    auto cut = host::MakeHostObject<AttributeList>();
    cut->setString(Context::kChannelNameKey, STR16("Vocals"));
    // Only the first three of the six characters may be taken over.
    cut->setInt(Context::kChannelNameLengthKey, 3);
    ASSERT_EQ(plug->setChannelContextInfos(cut.get()), kResultOk);
    plug->TrackName(name);
    EXPECT_EQ(name, "Voc");
}

// A view of the test's own, reporting its frame and its end as the editor view does.
class LinkedView : public Steinberg::CPluginView {
public:
    // Keeps a plain reference, so the plug-in has to outlive the view: the destructor still calls
    // it.
    explicit LinkedView(IPlugVST3& plug) : plug_(plug) {}
    // Makes the plug-in forget the view, after which LastEditorView returns null and resize
    // requests no longer go to its frame.
    ~LinkedView() override { plug_.EditorViewDestroyed(this); }
    Steinberg::tresult PLUGIN_API setFrame(Steinberg::IPlugFrame* frame) override {
        // Passes the frame to the plug-in, which needs it for resize requests; the base class then
        // does its own part.
        plug_.EditorViewFrameChanged(this, frame);
        return CPluginView::setFrame(frame);
    }

private:
    IPlugVST3& plug_;
};

TEST(EditorViewLink, CreateViewAnswersOnlyForTheEditor) {
    TestPlugSpec withoutEditor;
    withoutEditor.hasEditor = false;
    for (bool hasEditor : {true, false}) {
        auto plug = TestPlug::Make(hasEditor ? TestPlugSpec{} : withoutEditor);
        // The lambda refers to the local `plug`, which is still alive at each createView call in
        // the round.
        plug->makeView = [&plug] { return new LinkedView(*plug); };
        // The name must match exactly: other capitals, a longer name and an empty one are all
        // refused.
        for (const char* name : {"Editor", "editor2", ""}) EXPECT_EQ(plug->createView(name), nullptr) << name;
        EXPECT_EQ(plug->createView(nullptr), nullptr);
        Steinberg::IPlugView* view = plug->createView("editor");
        EXPECT_EQ(view != nullptr, hasEditor);
        // Covers both rounds: with an editor it is the new view, without one both sides are null.
        EXPECT_EQ(plug->LastEditorView(), view);
        // The view was created with a single reference, so this destroys it and its destructor
        // ends the link checked next.
        if (view) view->release();
        EXPECT_EQ(plug->LastEditorView(), nullptr);
    }
    auto cranzel = Steinberg::owned(new Cranzel());
    // Declared after `cranzel` and so released before it, while the plug-in is still there to be
    // told.
    auto cranzelView = Steinberg::owned(cranzel->createView("editor"));  // the binding's own editor view
    EXPECT_TRUE(cranzelView);
    EXPECT_EQ(cranzel->LastEditorView(), cranzelView.get());
}

// Follows one link through its life: no view, a view without a frame, a view with one, and the
// view gone. The request returns true at every stage, so it is the recorded resizes that tell
// whether the frame was asked.
TEST(EditorViewLink, AResizeRequestGoesToTheLastViewsFrame) {
    auto plug = TestPlug::Make();
    plug->makeView = [&plug] { return new LinkedView(*plug); };
    auto frame = host::MakeHostObject<RecordingFrame>();

    EXPECT_TRUE(plug->RequestEditorResize(500, 350));  // no view: the size is kept only
    EXPECT_EQ(plug->EditorWidth(), 500);

    Steinberg::IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(plug->RequestEditorResize(600, 400));  // no frame yet
    view->setFrame(frame.get());
    EXPECT_TRUE(plug->RequestEditorResize(600, 400));  // the size it already has
    EXPECT_TRUE(plug->RequestEditorResize(640, 480));
    // One entry from four requests: two came before there was a frame, one repeated the current
    // 600 × 400, and only 640 × 480 reached it.
    ASSERT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(frame->resizes[0].view, view);
    EXPECT_EQ(frame->resizes[0].rect.getWidth(), 640);
    EXPECT_EQ(frame->resizes[0].rect.getHeight(), 480);
    EXPECT_EQ(plug->EditorWidth(), 640);
    EXPECT_EQ(plug->EditorHeight(), 480);

    // Destroys the view while the frame lives on. The next request must not reach the old frame,
    // so the count stays at 1 and just the stored width moves to 700.
    view->release();
    EXPECT_TRUE(plug->RequestEditorResize(700, 500));
    EXPECT_EQ(frame->resizes.size(), 1u);
    EXPECT_EQ(plug->EditorWidth(), 700);
}

}  // namespace
}  // namespace cranzel::test
