// The editor delegate's defaults: what a plug-in without an editor does with the
// editor conversation.

#include "framework/editor_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recording_plugin.h"
#include "trace_capture.h"

namespace cranzel {
namespace {
using test::RecordingPlugin;
using ::testing::ElementsAre;

TEST(EditorDelegate, OpenEditorWindowWithoutAnEditorSendsEveryValueAndReturnsNull) {
    RecordingPlugin plugin(3);
    // The parameters start at 10, 20 and 30 of 100, so the normalised values sent are 0.1, 0.2 and
    // 0.3. The log prints 17 significant digits, which is why 0.1 reads 0.10000000000000001.
    EXPECT_EQ(plugin.OpenEditorWindow(nullptr), nullptr);
    EXPECT_THAT(
        plugin.log,
        ElementsAre("SendParameterValueToEditor(0,0.10000000000000001,1)", "OnEditorParamChange(0,Editor Delegate)",
                    "SendParameterValueToEditor(1,0.20000000000000001,1)", "OnEditorParamChange(1,Editor Delegate)",
                    "SendParameterValueToEditor(2,0.29999999999999999,1)", "OnEditorParamChange(2,Editor Delegate)"));
}

TEST(EditorDelegate, StateRestoredSendsEveryValueLikeAnOpening) {
    RecordingPlugin plugin(2);
    // Only parameter 1 is moved, so the log shows that the current value is sent and not the
    // default. 75 of 100 is 0.75, which a double holds exactly and so prints short.
    plugin.GetParam(1)->SetValue(75.0);
    plugin.OnStateRestored();
    EXPECT_THAT(
        plugin.log,
        ElementsAre("SendParameterValueToEditor(0,0.10000000000000001,1)", "OnEditorParamChange(0,Editor Delegate)",
                    "SendParameterValueToEditor(1,0.75,1)", "OnEditorParamChange(1,Editor Delegate)"));
}

TEST(EditorDelegate, NotifyAllParamsChangedReportsEachParameterTwiceInOrder) {
    RecordingPlugin plugin(5);
    // The log must hold the parameters in index order with the two reports of one parameter side
    // by side, not one pass for each kind of report.
    plugin.NotifyAllParamsChanged(kSourcePreset);
    EXPECT_EQ(plugin.log, test::ChangeOfEveryParamLines(5, "Preset"));
}

TEST(EditorDelegate, OnParamChangeTracesIndexAndSourceText) {
    RecordingPlugin plugin(1);
    test::TraceCapture trace;
    const std::pair<ParamChangeSource, const char*> sources[] = {
        {kSourceReset, "Reset"},
        {kSourceHost, "Host"},
        {kSourcePreset, "Preset"},
        {kSourceUI, "UI"},
        {kSourceEditorDelegate, "Editor Delegate"},
        {kSourceRecompile, "Recompile"},
        {kSourceUnknown, "Unknown"},
    };
    // The qualified call skips virtual dispatch, so the base's tracing body runs even where a
    // derived class overrides the method. The 17 must not turn up in the traced text.
    for (const auto& [source, text] : sources) plugin.IEditorDelegate::OnParamChange(0, source, 17);
    const auto lines = trace.Lines();
    // A fatal check, because the loop below uses the line index to read sources and would run past
    // its end if more lines were traced.
    ASSERT_EQ(lines.size(), std::size(sources));
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], std::string("idx:0 src:") + sources[i].second + "\n");
}

TEST(EditorDelegate, MessagesToTheEditorEndInHandleEditorMessage) {
    RecordingPlugin plugin(0);
    const char bytes[3] = {1, 2, 3};
    // Both calls end in one handler. Plain data carries no control tag and arrives with -1 in its
    // place. The control message names its control tag first, yet the handler gets the message tag
    // first: 7, 1 becomes 1, 7.
    plugin.SendDataToEditor(2, 3, bytes);
    plugin.SendControlMessageToEditor(7, 1, 3, bytes);
    EXPECT_THAT(plugin.log, ElementsAre("HandleEditorMessage(2,-1,3)", "HandleEditorMessage(1,7,3)"));
}

TEST(EditorDelegate, MidiAndSysExToTheEditorReachTheirNotifications) {
    RecordingPlugin plugin(0);
    const uint8_t sysex[] = {0xF0, 0x7E, 0xF7};
    // The log prints bytes in decimal: 0x90 is 144, and the last number of the SysEx line is the
    // first data byte, 0xF0, as 240.
    plugin.SendMidiToEditor(MidiMessage{5, 0x90, 60, 100});
    plugin.SendSysExToEditor(SysExMessage{9, 3, sysex});
    EXPECT_THAT(plugin.log, ElementsAre("OnMidiForEditor(5,144,60,100)", "OnSysExForEditor(9,3,240)"));
}

// The base's own SetParameterValueFromEditor, without the API base's host calls.
class BareDelegate final : public IEditorDelegate {
public:
    // The range of 0 to 100 makes the stored value easy to tell from the normalised one passed in.
    BareDelegate() : IEditorDelegate(1) { GetParam(0)->InitFloat("Gain", 0.0, 0.0, 100.0, 0.01); }
    void BeginParamChangeFromEditor(int) override {}
    void EndParamChangeFromEditor(int) override {}
    void OnEditorParamChange(int idx, ParamChangeSource source) override { changes.emplace_back(idx, source); }
    std::vector<std::pair<int, ParamChangeSource>> changes;
};

TEST(EditorDelegate, DefaultSetParameterValueFromEditorStoresAndReportsUI) {
    BareDelegate delegate;
    // 0.25 of the range 0 to 100 is stored as 25, and the change is reported once, with the UI as
    // its source.
    delegate.SetParameterValueFromEditor(0, 0.25);
    EXPECT_DOUBLE_EQ(delegate.GetParam(0)->GetValue(), 25.0);
    EXPECT_THAT(delegate.changes, ElementsAre(std::make_pair(0, kSourceUI)));
}

TEST(EditorDelegate, StartsWithTheWidestLimitsAndNoSize) {
    BareDelegate delegate;
    EXPECT_EQ(delegate.EditorWidth(), 0);
    EXPECT_EQ(delegate.EditorHeight(), 0);
    // Both sizes are passed by reference and corrected in place. 10 by 100000 must pass unchanged,
    // while a width of 9 gives false and comes back as 10.
    int width = 10, height = 100000;
    EXPECT_TRUE(delegate.ConstrainEditorSize(width, height));
    width = 9;
    EXPECT_FALSE(delegate.ConstrainEditorSize(width, height));
    EXPECT_EQ(width, 10);
}

TEST(EditorDelegate, ConstrainEditorSizeClampsEachSideToItsLimits) {
    struct Case {
        int width, height;
        bool inside;
        int wantWidth, wantHeight;
    };
    // Each side is clamped on its own and the aspect ratio is not kept: 5000x600 becomes 3072x600.
    // The limits themselves count as inside, so 341x209 and 3072x1881 return true, and one side
    // out of range is enough for false.
    const Case cases[] = {
        {1024, 627, true, 1024, 627},  {200, 2000, false, 341, 1881},  {5000, 600, false, 3072, 600},
        {341, 209, true, 341, 209},    {3072, 1881, true, 3072, 1881}, {340, 1882, false, 341, 1881},
        {1024, 100, false, 1024, 209},
    };
    RecordingPlugin plugin(0);  // limits 341 to 3072 by 209 to 1881
    for (const Case& c : cases) {
        // Work on copies, since the call overwrites its arguments and the failure messages need
        // the original size.
        int width = c.width, height = c.height;
        EXPECT_EQ(plugin.ConstrainEditorSize(width, height), c.inside) << c.width << "x" << c.height;
        EXPECT_EQ(width, c.wantWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.wantHeight) << c.width << "x" << c.height;
    }
}

TEST(EditorDelegate, EditorStateDefaultsLeaveTheChunkAlone) {
    RecordingPlugin plugin(0);
    StateChunk chunk;
    EXPECT_TRUE(plugin.WriteEditorState(chunk));
    EXPECT_EQ(chunk.Size(), 0);
    // Reading returns the start position it was given, here 12 even with an empty chunk, so a
    // caller goes on reading where it was.
    EXPECT_EQ(plugin.ReadEditorState(chunk, 12), 12);
}

}  // namespace
}  // namespace cranzel
