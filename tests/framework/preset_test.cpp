// Preset slots: the default captured at construction and recall of filled and
// empty slots.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "recording_plugin.h"

namespace cranzel {
namespace {
using test::RecordingPlugin;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// As the plug-in class does: parameters defined, then the default captured last.
class PresetPlugin : public RecordingPlugin {
public:
    explicit PresetPlugin(int nPresets) : RecordingPlugin(3, nPresets) { CaptureDefaultPreset(); }
};

TEST(Presets, SlotsStartEmptyUntilTheDefaultIsCaptured) {
    RecordingPlugin plugin(3, 2);
    // Both slots exist from the start, but only as named placeholders with an empty chunk.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(plugin.GetPreset(i).initialized);
        EXPECT_STREQ(plugin.GetPreset(i).name, "empty");
        EXPECT_EQ(plugin.GetPreset(i).chunk.Size(), 0);
    }
    plugin.CaptureDefaultPreset();
    EXPECT_TRUE(plugin.GetPreset(0).initialized);
    EXPECT_STREQ(plugin.GetPreset(0).name, "Default");
    // Three parameters take 8 bytes each as doubles, 24 in all. One capture fills one slot, so
    // slot 1 stays empty.
    EXPECT_EQ(plugin.GetPreset(0).chunk.Size(), 24);
    EXPECT_FALSE(plugin.GetPreset(1).initialized);
}

TEST(Presets, CaptureDefaultWithEverySlotFilledChangesNothing) {
    PresetPlugin plugin(1);
    // The value differs from the stored one, so an overwrite would show: position 0 of the chunk
    // must still read 10 and not 99.
    plugin.GetParam(0)->SetValue(99.0);
    plugin.CaptureDefaultPreset();
    double stored = 0.0;
    plugin.GetPreset(0).chunk.Get(stored, 0);
    EXPECT_EQ(stored, 10.0);
}

TEST(Presets, RecallOfTheDefaultRestoresValuesAndTellsEveryone) {
    PresetPlugin plugin(1);
    plugin.GetParam(0)->SetValue(77.0);
    plugin.GetParam(2)->SetValue(1.0);
    // Drop what was logged so far, because the exact list below must hold the recall alone.
    plugin.log.clear();
    EXPECT_TRUE(plugin.RecallPreset(0));
    EXPECT_THAT(plugin.Values(), ElementsAre(10.0, 20.0, 30.0));
    EXPECT_EQ(plugin.CurrentPresetIndex(), 0);
    // The order is fixed: every parameter reports its change with the preset as source, then the
    // plug-in hears of the recall, and last the values go to the editor. By then the restored
    // values are in place, which is why 0.1 is sent and not 0.77.
    EXPECT_THAT(
        plugin.log,
        ElementsAre("OnParamChange(0,Preset,-1)", "OnEditorParamChange(0,Preset)", "OnParamChange(1,Preset,-1)",
                    "OnEditorParamChange(1,Preset)", "OnParamChange(2,Preset,-1)", "OnEditorParamChange(2,Preset)",
                    "OnPresetRecalled", "SendParameterValueToEditor(0,0.10000000000000001,1)",
                    "OnEditorParamChange(0,Editor Delegate)", "SendParameterValueToEditor(1,0.20000000000000001,1)",
                    "OnEditorParamChange(1,Editor Delegate)", "SendParameterValueToEditor(2,0.29999999999999999,1)",
                    "OnEditorParamChange(2,Editor Delegate)"));
}

TEST(Presets, RecallOutsideTheSlotsFailsAndChangesNothing) {
    PresetPlugin plugin(1);
    plugin.log.clear();
    // One past the last slot and one below the first.
    for (const int index : {1, -1}) EXPECT_FALSE(plugin.RecallPreset(index));
    EXPECT_THAT(plugin.log, IsEmpty());
    EXPECT_EQ(plugin.CurrentPresetIndex(), 0);
}

TEST(Presets, RecallOfEmptySlotsNamesThemUserPresetsInTurn) {
    PresetPlugin plugin(3);
    plugin.GetParam(1)->SetValue(64.0);
    plugin.log.clear();
    EXPECT_TRUE(plugin.RecallPreset(2));
    // The number counts the empty slots filled so far and is not the slot index: slot 2 becomes 1
    // and slot 1, recalled later, becomes 2.
    EXPECT_STREQ(plugin.GetPreset(2).name, "user preset 1");
    EXPECT_EQ(plugin.CurrentPresetIndex(), 2);
    // The empty slot captured the current values; the parameters did not change.
    EXPECT_THAT(plugin.Values(), ElementsAre(10.0, 64.0, 30.0));
    double stored = 0.0;
    // Byte 8 is where the second double starts, the value of parameter 1.
    plugin.GetPreset(2).chunk.Get(stored, 8);
    EXPECT_EQ(stored, 64.0);
    // No change reports come before it, unlike the recall of a filled slot.
    EXPECT_EQ(plugin.log.front(), "OnPresetRecalled");

    EXPECT_TRUE(plugin.RecallPreset(1));
    EXPECT_STREQ(plugin.GetPreset(1).name, "user preset 2");
    EXPECT_STREQ(plugin.GetPreset(0).name, "Default");
    EXPECT_EQ(plugin.CurrentPresetIndex(), 1);

    // A filled user preset recalls its values.
    plugin.GetParam(1)->SetValue(5.0);
    // The slot is filled by now, so the same call loads it: 5 goes back to 64 and the name stays.
    EXPECT_TRUE(plugin.RecallPreset(2));
    EXPECT_EQ(plugin.GetParam(1)->GetValue(), 64.0);
    EXPECT_STREQ(plugin.GetPreset(2).name, "user preset 1");
}

}  // namespace
}  // namespace cranzel
