// The parameter state chunk: a stored format that host projects depend on.

#include "framework/state_chunk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "recording_plugin.h"
#include "trace_capture.h"

namespace cranzel {
namespace {
using test::RecordingPlugin;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A failed Put marks the test as failed but still returns the chunk, because gtest's fatal ASSERT
// macros need a void function.
StateChunk ChunkOf(const std::vector<double>& values) {
    StateChunk chunk;
    for (double v : values) EXPECT_TRUE(chunk.Put(v));
    return chunk;
}

std::vector<uint8_t> BytesOf(const StateChunk& chunk) { return {chunk.GetData(), chunk.GetData() + chunk.Size()}; }

TEST(StateChunk, SerializedParamsArePlainLittleEndianDoubles) {
    RecordingPlugin plugin(2);
    plugin.GetParam(0)->SetValue(50.0);
    plugin.GetParam(1)->SetValue(100.0);
    StateChunk chunk;
    ASSERT_TRUE(plugin.SerializeParams(chunk));
    // The low byte comes first: 50.0 is 0x4049000000000000, so 49 40 closes its eight bytes, and
    // 100.0 is 0x4059000000000000. These literals pin the stored layout, which a round trip alone
    // would not.
    EXPECT_THAT(BytesOf(chunk), ElementsAre(0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x49, 0x40,  //
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x59, 0x40));
}

TEST(StateChunk, SerializeAppendsAfterWhatIsThereAndTracesEachValue) {
    RecordingPlugin plugin(5);
    StateChunk chunk;
    // One leading byte puts every double at an odd position, so the size becomes 1 + 5 * 8 = 41.
    chunk.Put<uint8_t>(0xAB);
    test::TraceCapture trace;
    ASSERT_TRUE(plugin.SerializeParams(chunk));
    EXPECT_EQ(chunk.Size(), 1 + 40);
    EXPECT_EQ(chunk.GetData()[0], 0xAB);
    EXPECT_THAT(trace.Lines(), ElementsAre("0 Param 0 10.000000", "1 Param 1 20.000000", "2 Param 2 30.000000",
                                           "3 Param 3 40.000000", "4 Param 4 50.000000"));
}

TEST(StateChunk, SerializeWithoutParametersLeavesTheChunkAndSucceeds) {
    RecordingPlugin plugin(0);
    StateChunk chunk;
    EXPECT_TRUE(plugin.SerializeParams(chunk));
    EXPECT_EQ(chunk.Size(), 0);
}

TEST(StateChunk, RoundTripRestoresEveryValue) {
    RecordingPlugin source(5);
    // These values (0, 17.25, 34.5, 51.75, 69) lie inside 0 to 100 and differ from the defaults,
    // so neither clamping nor an untouched target can pass for a restore.
    for (int i = 0; i < 5; ++i) source.GetParam(i)->SetValue(i * 17.25);
    StateChunk chunk;
    ASSERT_TRUE(source.SerializeParams(chunk));
    RecordingPlugin target(5);
    EXPECT_EQ(target.UnserializeParams(chunk, 0), 40);
    EXPECT_EQ(target.Values(), source.Values());
}

// Parameters start at 10, 20, 30, 40, 50; the chunk holds 1, 2, 3, … from its start.
struct ReadCase {
    const char* what;
    int nParams;
    // A count of doubles, whereas startPos and wantPos are byte positions.
    int chunkValues;
    int startPos;
    // The position after the last value read, -1 when the chunk runs out first, or the start
    // itself when it is negative.
    int wantPos;
    std::vector<double> wantValues;
};

class UnserializeParams : public ::testing::TestWithParam<ReadCase> {};

TEST_P(UnserializeParams, SetsWhatIsCompleteAndReportsThePosition) {
    // This is gtest's GetParam, which yields the test case, not the plug-in's parameter accessor.
    const ReadCase& c = GetParam();
    RecordingPlugin plugin(c.nParams);
    std::vector<double> stored;
    for (int i = 0; i < c.chunkValues; ++i) stored.push_back(i + 1.0);
    const StateChunk chunk = ChunkOf(stored);
    EXPECT_EQ(plugin.UnserializeParams(chunk, c.startPos), c.wantPos);
    EXPECT_THAT(plugin.Values(), ElementsAreArray(c.wantValues));
}

// A short chunk is applied as far as it goes: starting at byte 8 of two values, parameter 0 takes
// 2, the next read at 16 fails, and parameter 1 keeps 20. Starting at INT_MAX - 4, adding the 8
// bytes of a double would overflow an int, so the bounds check has to hold there too.
INSTANTIATE_TEST_SUITE_P(Cases, UnserializeParams,
                         ::testing::Values(ReadCase{"exact", 2, 2, 0, 16, {1, 2}},
                                           ReadCase{"from the second value", 2, 2, 8, -1, {2, 20}},
                                           ReadCase{"24 bytes for five", 5, 3, 0, -1, {1, 2, 3, 40, 50}},
                                           ReadCase{"48 bytes for five", 5, 6, 0, 40, {1, 2, 3, 4, 5}},
                                           ReadCase{"longer, from an offset", 2, 5, 16, 32, {3, 4}},
                                           ReadCase{"empty chunk", 3, 0, 0, -1, {10, 20, 30}},
                                           ReadCase{"start past the end", 2, 2, 100, -1, {10, 20}},
                                           ReadCase{"start near the int limit", 2, 2, INT_MAX - 4, -1, {10, 20}},
                                           ReadCase{"negative start", 2, 2, -5, -5, {10, 20}},
                                           ReadCase{"no parameters", 0, 2, 3, 3, {}}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "empty chunk" becomes "empty_chunk".
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

TEST(StateChunk, UnserializeReportsEveryParameterAsPresetChangeEvenWhenNothingWasRead) {
    // Start 0 reads three of five values and start -1 reads none, yet both must log all five
    // changes. The plug-in is built anew each time because its log accumulates.
    for (const int start : {0, -1}) {
        RecordingPlugin plugin(5);
        const StateChunk chunk = ChunkOf({1, 2, 3});
        plugin.UnserializeParams(chunk, start);
        EXPECT_EQ(plugin.log, test::ChangeOfEveryParamLines(5, "Preset")) << start;
    }
}

TEST(StateChunk, StoredValuesOutsideTheRangeAreClamped) {
    RecordingPlugin plugin(2);
    test::TraceCapture trace;
    // Clamping does not affect the position: two doubles were consumed, hence 16.
    EXPECT_EQ(plugin.UnserializeParams(ChunkOf({250.0, -3.0}), 0), 16);
    EXPECT_THAT(plugin.Values(), ElementsAre(100.0, 0.0));
    // The trace shows the value now held, not the stored one; the change reports follow.
    EXPECT_THAT(trace.Lines(),
                ElementsAre("0 Param 0 100.000000", "1 Param 1 0.000000", "idx:0 src:Preset\n", "idx:1 src:Preset\n"));
}

TEST(StateChunk, GetRefusesReadsPastTheEnd) {
    const StateChunk chunk = ChunkOf({7.5});
    double v = 0.0;
    EXPECT_EQ(chunk.Get(v, 0), 8);
    EXPECT_EQ(v, 7.5);
    // A double at position 1 would need bytes 1 to 8, one more than the chunk holds.
    EXPECT_EQ(chunk.Get(v, 1), -1);
    EXPECT_EQ(chunk.Get(v, -1), -1);
    uint8_t byte = 0;
    // The last byte is still readable; 7.5 is 0x401E000000000000, so its top byte, stored last, is
    // 0x40.
    EXPECT_EQ(chunk.Get(byte, 7), 8);
    EXPECT_EQ(byte, 0x40);
}

}  // namespace
}  // namespace cranzel
