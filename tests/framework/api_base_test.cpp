// The API base: construction from the configuration, editor gestures turned into
// host notifications, the transfer queues and the idle tick.

#include "framework/api_base.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "process_environment.h"
#include "recording_plugin.h"
#include "trace_capture.h"

namespace cranzel {
namespace {
using namespace std::chrono_literals;
using test::RecordingConfig;
using test::RecordingPlugin;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A timer to hand to OnIdleTick when a test drives the tick itself.
class NoTimer final : public Timer {
public:
    // The tests call OnIdleTick directly and nothing is scheduled, so there is nothing to stop.
    void Cancel() override {}
};

TEST(ApiBase, CopiesTheIdentityFromTheConfiguration) {
    PluginConfig config = RecordingConfig(5, 2);
    config.productTitle = "Product";
    config.vendorName = "Vendor";
    config.versionCode = 0x00010000;
    config.effectId = FourCharCode("Crzl");
    config.vendorId = FourCharCode("Orlv");
    config.hasEditor = true;
    config.hostCanResize = true;
    config.chunkState = true;
    // Well over the 128 bytes at which names are cut, so an identifier put through the same cut
    // would fail the comparison. The string must outlive the constructor call, because the
    // configuration holds only a pointer to it.
    const std::string longId(300, 'b');
    config.bundleId = longId.c_str();
    config.appGroupId = "group";
    const RecordingPlugin plugin(config);
    EXPECT_EQ(plugin.NParams(), 5);
    EXPECT_EQ(plugin.NPresets(), 2);
    EXPECT_EQ(plugin.EffectName(), "Recorder");
    EXPECT_EQ(plugin.ProductTitle(), "Product");
    EXPECT_EQ(plugin.VendorName(), "Vendor");
    EXPECT_EQ(plugin.VersionCode(), 0x00010000);
    // The first character lands in the highest byte: C is 0x43, r 0x72, z 0x7A and l 0x6C.
    EXPECT_EQ(plugin.EffectId(), 0x43727A6C);
    EXPECT_EQ(plugin.VendorId(), FourCharCode("Orlv"));
    EXPECT_TRUE(plugin.HasEditor());
    EXPECT_TRUE(plugin.HostCanResize());
    EXPECT_TRUE(plugin.ChunkState());
    EXPECT_EQ(plugin.BundleId(), longId);  // identifier texts are kept whole
    EXPECT_EQ(plugin.AppGroupId(), "group");
    EXPECT_EQ(plugin.EditorWidth(), 1024);
    EXPECT_EQ(plugin.EditorHeight(), 627);
    // No host has been identified yet, and these are the values that say so.
    EXPECT_EQ(plugin.HostKind(), -1);
    EXPECT_EQ(plugin.HostVersion(), 0);
    EXPECT_EQ(plugin.HostName(), "");
}

TEST(ApiBase, NamesAreCutAt128Bytes) {
    const std::string longName(200, 'n');
    // Exactly at the limit: all 128 bytes must survive, so the limit counts text only and leaves
    // no room in it for a terminator.
    const std::string exact(128, 'e');
    PluginConfig config = RecordingConfig(0);
    config.effectName = longName.c_str();
    config.productTitle = exact.c_str();
    config.vendorName = "";
    const RecordingPlugin plugin(config);
    EXPECT_EQ(plugin.EffectName(), longName.substr(0, 128));
    EXPECT_EQ(plugin.ProductTitle(), exact);
    EXPECT_EQ(plugin.VendorName(), "");
}

TEST(ApiBase, SizeLimitsGivenTheWrongWayRoundAreOrdered) {
    PluginConfig config = RecordingConfig(0);
    // Both axes are given reversed, since each pair has to be put in order on its own.
    config.editorMinWidth = 3072;
    config.editorMaxWidth = 341;
    config.editorMinHeight = 1881;
    config.editorMaxHeight = 209;
    const RecordingPlugin plugin(config);
    EXPECT_EQ(plugin.EditorMinWidth(), 341);
    EXPECT_EQ(plugin.EditorMaxWidth(), 3072);
    EXPECT_EQ(plugin.EditorMinHeight(), 209);
    EXPECT_EQ(plugin.EditorMaxHeight(), 1881);
}

// Sets the process's time zone for one test and restores it afterwards.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied into a string before TZ is changed, because the pointer from getenv may not
        // survive a change to the environment.
        if (const char* old = std::getenv("TZ")) previous_ = old;
        test::SetEnvironment("TZ", zone);
        // The C library keeps its own idea of the zone, so it has to be told to read TZ again
        // after each change, here and in the destructor.
        test::ReloadTimeZone();
    }
    ~TimeZone() {
        test::SetEnvironment("TZ", previous_);
        test::ReloadTimeZone();
    }

private:
    // Empty when TZ was not set at all, which is a different state from TZ set to an empty text.
    std::optional<std::string> previous_;
};

// "20240131 14:05 +0100": D stands for a digit, S for the sign.
bool LooksLikeTimeStamp(const std::string& text) {
    const std::string shape = "DDDDDDDD DD:DD SDDDD";
    // Equal lengths make text[i] valid for every index of the shape below.
    if (text.size() != shape.size()) return false;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool sign = c == '+' || c == '-';
        // Only the form is checked, not the ranges: "99999999 99:99 +9999" would pass too.
        if (!(shape[i] == 'D' ? digit : shape[i] == 'S' ? sign : c == shape[i])) return false;
    }
    return true;
}

TEST(ApiBase, ConstructionTracesTheNameWithALocalTimeStamp) {
    // POSIX zones count west as positive: "XYZ-05:30" is 5 h 30 min east of UTC.
    const std::pair<const char*, const char*> zones[] = {
        {"UTC0", "+0000"}, {"XYZ-05:30", "+0530"}, {"XYZ+03:00", "-0300"}, {"XYZ-14", "+1400"}, {"XYZ+12", "-1200"}};
    for (const auto& [zone, offset] : zones) {
        // The zone must be in place before the plug-in is built, as the constructor writes the
        // stamp. At the end of each round the locals go in reverse order, so the old zone returns
        // last, ready for the next one.
        TimeZone tz(zone);
        test::TraceCapture trace;
        const RecordingPlugin plugin(0);
        const auto lines = trace.Lines();
        ASSERT_EQ(lines.size(), 1u) << zone;
        // rfind with position 0 can only match at the start, which makes it a prefix test.
        ASSERT_EQ(lines[0].rfind("Recorder:", 0), 0u) << lines[0];
        // "Recorder:" is nine characters, so the stamp follows the colon with no space between.
        EXPECT_TRUE(LooksLikeTimeStamp(lines[0].substr(9))) << lines[0];
        EXPECT_EQ(lines[0].substr(lines[0].size() - 5), offset) << zone;
    }
}

TEST(ApiBase, EditorGestureBecomesHostNotificationsInOrder) {
    RecordingPlugin plugin(2);
    plugin.BeginParamChangeFromEditor(1);
    // The host hears of the value before the plug-in's own change hooks run, and all of it falls
    // between the begin and end notices that frame the gesture.
    plugin.SetParameterValueFromEditor(1, 0.5);
    plugin.EndParamChangeFromEditor(1);
    EXPECT_EQ(plugin.GetParam(1)->GetValue(), 50.0);
    EXPECT_THAT(plugin.log, ElementsAre("BeginHostParamEdit(1)", "InformHostOfParamValue(1,0.5)",
                                        "OnParamChange(1,UI,-1)", "OnEditorParamChange(1,UI)", "EndHostParamEdit(1)"));
}

TEST(ApiBase, HostGetsTheEditorsNormalizedValueUnconstrained) {
    RecordingPlugin plugin(1);
    // The parameter limits 1.25 to its maximum of 100, while the host is sent the raw 1.25.
    plugin.SetParameterValueFromEditor(0, 1.25);
    EXPECT_EQ(plugin.GetParam(0)->GetValue(), 100.0);
    EXPECT_EQ(plugin.log.front(), "InformHostOfParamValue(0,1.25)");
}

TEST(ApiBase, PushAllParamsToHostInformsEveryNormalizedValue) {
    RecordingPlugin plugin(3);
    // The defaults 10, 20 and 30 become 0.1, 0.2 and 0.3, logged with 17 digits so that the exact
    // double shows. No begin or end notice surrounds them.
    plugin.PushAllParamsToHost();
    EXPECT_THAT(plugin.log, ElementsAre("InformHostOfParamValue(0,0.10000000000000001)",
                                        "InformHostOfParamValue(1,0.20000000000000001)",
                                        "InformHostOfParamValue(2,0.29999999999999999)"));
}

TEST(ApiBase, EditorResizedAsksTheHostOnlyWhenTold) {
    RecordingPlugin plugin(0);
    // Without the request flag the call succeeds by itself. With it, the result is whatever the
    // host answers, which the loop checks for both answers.
    EXPECT_TRUE(plugin.EditorResized(800, 600, false));
    EXPECT_THAT(plugin.log, IsEmpty());
    for (const bool answer : {false, true}) {
        plugin.resizeAnswer = answer;
        EXPECT_EQ(plugin.EditorResized(800, 600, true), answer);
    }
    EXPECT_THAT(plugin.log, ElementsAre("RequestEditorResize(800,600)", "RequestEditorResize(800,600)"));
}

TEST(ApiBase, SendDataFromEditorIsHandledAtOnce) {
    RecordingPlugin plugin(0);
    // The message shows up in the log with no idle tick in between, so it does not pass through a
    // queue that waits for one.
    plugin.SendDataFromEditor(3, 4, 0, nullptr);
    EXPECT_THAT(plugin.log, ElementsAre("HandleEditorMessage(3,4,0)"));
}

TEST(ApiBase, QueuesHaveTheirFixedCapacities) {
    const RecordingPlugin plugin(0);
    struct Case {
        std::size_t capacity, cellBytes;
        std::size_t wantCapacity, wantCellBytes;
    };
    // The byte counts fit one element more than the capacity: 513 * 16 = 8208, 33 * 8 = 264 and 5
    // * 520 = 2600. Changing the size of an element type changes these numbers.
    const Case cases[] = {
        {plugin.paramChangeFromProcessor_.Capacity(), plugin.paramChangeFromProcessor_.CellBytes(), 512, 8208},
        {plugin.midiMsgsFromEditor_.Capacity(), plugin.midiMsgsFromEditor_.CellBytes(), 32, 264},
        {plugin.midiMsgsFromProcessor_.Capacity(), plugin.midiMsgsFromProcessor_.CellBytes(), 32, 264},
        {plugin.sysExDataFromEditor_.Capacity(), plugin.sysExDataFromEditor_.CellBytes(), 4, 2600},
        {plugin.sysExDataFromProcessor_.Capacity(), plugin.sysExDataFromProcessor_.CellBytes(), 4, 2600},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.capacity, c.wantCapacity);
        EXPECT_EQ(c.cellBytes, c.wantCellBytes);
    }
    const SysExData zero{};
    EXPECT_EQ(std::memcmp(&plugin.sysExScratch_, &zero, sizeof zero), 0);
}

TEST(ApiBase, MidiFromTheEditorFillsItsQueueAndDropsTheRest) {
    RecordingPlugin plugin(0);
    // One message more than the queue holds. The pop below still returns offset 0, so a full queue
    // refuses the newest message and does not overwrite the oldest.
    for (int i = 0; i < 33; ++i) plugin.SendMidiFromEditor(MidiMessage{i, 0xB0, 7, 64});
    EXPECT_EQ(plugin.midiMsgsFromEditor_.Count(), 32u);
    MidiMessage out;
    ASSERT_TRUE(plugin.midiMsgsFromEditor_.Pop(out));
    EXPECT_EQ(out.offset, 0);
    // The pop freed one place, so this message fits and the count returns to 32. It also shows
    // that the Queue and Send calls feed the same queue.
    plugin.QueueMidiFromEditor(MidiMessage{99, 0xB0, 7, 64});
    EXPECT_EQ(plugin.midiMsgsFromEditor_.Count(), 32u);
}

TEST(ApiBase, SysExFromTheEditorIsCopiedIntoItsCell) {
    RecordingPlugin plugin(0);
    const std::vector<uint8_t> full(512, 0x55);
    const uint8_t shortMessage[] = {0xF0, 0x01, 0xF7};
    plugin.SendSysExFromEditor(SysExMessage{3, 3, shortMessage});
    // 512 bytes is the largest message a cell can hold.
    plugin.QueueSysExFromEditor(SysExMessage{4, 512, full.data()});
    // A null pointer is accepted when the size is 0.
    plugin.QueueSysExFromEditor(SysExMessage{5, 0, nullptr});
    SysExData cell;
    ASSERT_TRUE(plugin.sysExDataFromEditor_.Pop(cell));
    EXPECT_EQ(cell.offset, 3);
    EXPECT_EQ(cell.size, 3);
    EXPECT_EQ(std::memcmp(cell.data, shortMessage, 3), 0);
    ASSERT_TRUE(plugin.sysExDataFromEditor_.Pop(cell));
    EXPECT_EQ(cell.size, 512);
    EXPECT_EQ(std::memcmp(cell.data, full.data(), 512), 0);
    ASSERT_TRUE(plugin.sysExDataFromEditor_.Pop(cell));
    EXPECT_EQ(cell.offset, 5);
    EXPECT_EQ(cell.size, 0);
    // The same local cell held 512 bytes of 0x55 after the previous pop, so finding only zeros
    // shows that an empty message brings a cleared cell along and no leftovers.
    EXPECT_EQ(std::count(std::begin(cell.data), std::end(cell.data), 0), 512);
}

TEST(ApiBase, SysExThatDoesNotFitACellIsDropped) {
    RecordingPlugin plugin(0);
    const std::vector<uint8_t> tooLong(513, 0x33);
    // One byte too long, then a negative size: each is refused whole, with nothing cut to fit.
    plugin.QueueSysExFromEditor(SysExMessage{0, 513, tooLong.data()});
    plugin.QueueSysExFromEditor(SysExMessage{0, -1, tooLong.data()});
    EXPECT_EQ(plugin.sysExDataFromEditor_.Count(), 0u);
}

TEST(ApiBase, SysExQueueTakesFourAndRefusesTheFifth) {
    RecordingPlugin plugin(0);
    // Each message carries its index as its offset, so the pops below can tell that 0 to 3 were
    // kept in order and that 4 was refused.
    for (int i = 0; i < 5; ++i) plugin.QueueSysExFromEditor(SysExMessage{i, 0, nullptr});
    EXPECT_EQ(plugin.sysExDataFromEditor_.Count(), 4u);
    SysExData cell;
    for (int want = 0; want < 4; ++want) {
        ASSERT_TRUE(plugin.sysExDataFromEditor_.Pop(cell));
        EXPECT_EQ(cell.offset, want);
    }
    EXPECT_FALSE(plugin.sysExDataFromEditor_.Pop(cell));
}

TEST(ApiBase, QueueParamValueForEditorStoresPlainValues) {
    RecordingPlugin plugin(2);
    // The flag marks the value as normalized: 0.25 of the 0 to 100 range is queued as 25. With
    // false, 42 is already plain and passes unchanged.
    plugin.QueueParamValueForEditor(1, 0.25, true);
    plugin.QueueParamValueForEditor(0, 42.0, false);
    ParamTuple t;
    ASSERT_TRUE(plugin.paramChangeFromProcessor_.Pop(t));
    EXPECT_EQ(t.idx, 1);
    EXPECT_EQ(t.value, 25.0);
    ASSERT_TRUE(plugin.paramChangeFromProcessor_.Pop(t));
    EXPECT_EQ(t.idx, 0);
    EXPECT_EQ(t.value, 42.0);
}

TEST(ApiBase, IdleTickWithEmptyQueuesOnlyCallsIdleHook) {
    RecordingPlugin plugin(3);
    NoTimer timer;
    // Having three parameters makes no difference: a tick passes on only what was queued, then
    // calls the hook.
    plugin.OnIdleTick(timer);
    EXPECT_THAT(plugin.log, ElementsAre("IdleHook"));
}

TEST(ApiBase, IdleTickForwardsProcessorMidiThenSysExInOrder) {
    RecordingPlugin plugin(0);
    // Pushed straight into the processor's queues, in place of an audio thread.
    plugin.midiMsgsFromProcessor_.Push(MidiMessage{1, 0x90, 60, 100});
    plugin.midiMsgsFromProcessor_.Push(MidiMessage{2, 0x80, 60, 0});
    SysExData sysEx;
    sysEx.offset = 7;
    sysEx.size = 2;
    sysEx.data[0] = 0xF0;
    sysEx.data[1] = 0xF7;
    plugin.sysExDataFromProcessor_.Push(sysEx);
    NoTimer timer;
    plugin.OnIdleTick(timer);
    // The log prints bytes in decimal: 0x90 is 144, 0x80 is 128 and 0xF0 is 240. The SysEx entry
    // shows offset, size and first byte. One tick empties both queues before the idle hook runs.
    EXPECT_THAT(plugin.log, ElementsAre("OnMidiForEditor(1,144,60,100)", "OnMidiForEditor(2,128,60,0)",
                                        "OnSysExForEditor(7,2,240)", "IdleHook"));
    EXPECT_EQ(plugin.midiMsgsFromProcessor_.Count(), 0u);
    EXPECT_EQ(plugin.sysExDataFromProcessor_.Count(), 0u);
}

TEST(ApiBase, ParamsMatchStateComparesInSinglePrecision) {
    RecordingPlugin plugin(2);  // 10 and 20
    struct Case {
        double stored[3];
        // Counts stored doubles to skip, not bytes: with start 1, {99, 10, 20} is compared from
        // its 10 onwards.
        int start;
        bool match;
    };
    // Floats near 10 lie about 0.00000095 apart, so 10.0000001 rounds to 10 and matches, while
    // 10.001 stays different.
    const Case cases[] = {
        {{10.0, 20.0, 0.0}, 0, true},    {{10.0000001, 20.0, 0.0}, 0, true},  // equal once rounded to float
        {{10.001, 20.0, 0.0}, 0, false}, {{99.0, 10.0, 20.0}, 1, true},      {{10.0, 20.0, 0.0}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plugin.ParamsMatchState(reinterpret_cast<const uint8_t*>(c.stored), c.start), c.match)
            << c.stored[0] << " from " << c.start;
}

TEST(ApiBase, SmallDefaultsOfTheHostFacingSlots) {
    RecordingPlugin plugin(3);
    std::vector<int32_t> important{7};
    // The entries are appended after what the caller already has: the 7 stays and two indices
    // follow it.
    plugin.ListImportantParams(2, important);
    EXPECT_THAT(important, ElementsAre(7, 0, 1));
    // Asking for as many entries as there are parameters leaves the list at three.
    plugin.ListImportantParams(3, important);
    EXPECT_EQ(important.size(), 3u);

    EXPECT_TRUE(plugin.AcceptsViewConfiguration(0, 0));
    // 5 and -5 add up to 0, as 0 and 0 do, and are accepted the same way; a real size is refused.
    EXPECT_TRUE(plugin.AcceptsViewConfiguration(5, -5));
    EXPECT_FALSE(plugin.AcceptsViewConfiguration(800, 600));

    // Starts with text so that the empty result proves the buffer was cleared even though the call
    // returns false.
    char note[8] = "C4";
    EXPECT_FALSE(plugin.MidiNoteName(60, note, sizeof note));
    EXPECT_STREQ(note, "");

    // Nonzero at the start, so colours left untouched would add up to 6.
    int r = 1, g = 2, b = 3;
    EXPECT_EQ(plugin.TrackColor(r, g, b), 0);
    EXPECT_EQ(r + g + b, 0);
    // Here the opposite holds: both text calls must leave the caller's string as it was.
    std::string name = "kept";
    plugin.TrackName(name);
    plugin.TrackNamespace(name);
    EXPECT_EQ(name, "kept");
    EXPECT_EQ(plugin.TrackIndex(), 0);
    EXPECT_EQ(plugin.TrackNamespaceIndex(), 0);
}

}  // namespace
}  // namespace cranzel
