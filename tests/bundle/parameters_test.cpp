// The parameters a host lists, shows, parses and automates: the bypass switch and
// the five percentages, their infos, value texts both ways, plain and normalized
// values, and what happens with indexes and IDs that name no parameter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

#include "bundle_test.h"
#include "host_text.h"

namespace cranzel::test {
namespace {
using namespace Steinberg;

// Checks how the effect's six parameters are listed, shown, parsed and converted, mostly by
// running tables of cases through the edit controller. Index and ID are different things: the
// bypass sits at index 0 with ID 65536, while the percentages with IDs 0 to 4 follow at indexes 1
// to 5. Hosts speak in normalized values from 0 to 1 and the plug-in stores percentages from 0 to
// 100, so some tests also read the stored values or the saved state. Out-of-range values are
// clamped and accepted; unknown IDs are refused where the call can say so.
constexpr Vst::ParamID kBypassId = 65536;
constexpr Vst::ParamID kUnknownId = 5;  // the first ID after the five plug-in parameters

class Parameters : public InstanceTest {
protected:
    Vst::IEditController& Controller() { return instance_->Controller(); }

    std::string Text(Vst::ParamID id, double normalized) {
        Vst::String128 text{};
        // A refusal becomes a text that no parameter shows, so it fails a comparison visibly
        // instead of passing for an empty string.
        if (Controller().getParamStringByValue(id, normalized, text) != kResultOk) return "<refused>";
        return Narrow(text);
    }
};

TEST_F(Parameters, ListsBypassThenTheFivePercentages) {
    struct Expected {
        const char* title;
        Vst::ParamID id;
        const char* units;
        // Counts the steps between states: 1 makes the bypass a two-state switch, 0 a continuous
        // value.
        int32 stepCount;
        // The bypass's 0x10009 is the sum of three SDK flags: 0x1 can automate, 0x8 is a list,
        // 0x10000 is the bypass.
        int32 flags;
        double defaultNormalized;
    };
    const Expected expected[] = {
        {"Bypass", kBypassId, "", 1, 0x10009, 0.0},  // automatable, a list, the bypass
        {"Resolution", 0, "%", 0, Vst::ParameterInfo::kCanAutomate, 0.5},
        {"Downsample", 1, "%", 0, Vst::ParameterInfo::kCanAutomate, 0.5},
        {"Gate Rate", 2, "%", 0, Vst::ParameterInfo::kCanAutomate, 0.0},
        {"Mix", 3, "%", 0, Vst::ParameterInfo::kCanAutomate, 0.5},
        {"Volume", 4, "%", 0, Vst::ParameterInfo::kCanAutomate, 1.0},
    };
    // Must stop the test on a mismatch, as the loop pairs the host's index with the same row of
    // the table.
    ASSERT_EQ(Controller().getParameterCount(), 6);
    for (int32 index = 0; index < 6; ++index) {
        const Expected& e = expected[index];
        SCOPED_TRACE(e.title);
        Vst::ParameterInfo info{};
        ASSERT_EQ(Controller().getParameterInfo(index, info), kResultOk);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ(Narrow(info.title), e.title);
        EXPECT_EQ(Narrow(info.shortTitle), "");
        EXPECT_EQ(Narrow(info.units), e.units);
        EXPECT_EQ(info.stepCount, e.stepCount);
        EXPECT_EQ(info.flags, e.flags);
        // Compared exactly: 0, 0.5 and 1 have exact binary forms, so no tolerance is needed.
        EXPECT_EQ(info.defaultNormalizedValue, e.defaultNormalized);
        EXPECT_EQ(info.unitId, Vst::kRootUnitId);
        EXPECT_EQ(Controller().getParamNormalized(e.id), e.defaultNormalized) << "starts at its default";
    }
}

TEST_F(Parameters, IndexesOutsideTheListAreRefused) {
    // One before the first, one past the last, and the bypass's ID, which must not be taken for an
    // index.
    for (int32 index : {-1, 6, 65536}) {
        Vst::ParameterInfo info{};
        EXPECT_EQ(Controller().getParameterInfo(index, info), kResultFalse) << index;
    }
}

TEST_F(Parameters, ShowValuesAsText) {
    struct Case {
        Vst::ParamID id;
        double normalized;
        const char* text;
    };
    // ID 4 shows one decimal, the other percentages two. Text is rounded, not cut: 0.123456 is
    // 12.3456 and shows as 12.35, and 0.99999 is 99.999 and shows as 100.00.
    const Case cases[] = {
        {kBypassId, 0.0, "off"}, {kBypassId, 1.0, "on"}, {0, 0.5, "50.00"}, {1, 0.0, "0.00"}, {2, 1.0, "100.00"},
        {3, 0.123456, "12.35"},  {4, 1.0, "100.0"},      {4, 0.5, "50.0"},  {4, 0.0, "0.0"},  {0, 0.99999, "100.00"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.id, c.normalized), c.text) << "ID " << c.id << " at " << c.normalized;
}

// Hosts call this with whatever they hold, automation overshoot included.
TEST_F(Parameters, ShowValuesOutsideTheRangeAsTheNearestLimit) {
    // Clamped before it is formatted: 1.5 becomes 1 and reads 100.00, not 150.00.
    EXPECT_EQ(Text(3, 1.5), "100.00");
    EXPECT_EQ(Text(3, -0.5), "0.00");
    EXPECT_EQ(Text(kBypassId, 2.0), "on");
    EXPECT_EQ(Text(kBypassId, -1.0), "off");
    // NaN has no nearest limit, so the test asks for some answer and leaves open which.
    EXPECT_NE(Text(kBypassId, std::nan("")), "<refused>");
}

TEST_F(Parameters, ParseTextIntoValues) {
    struct Case {
        Vst::ParamID id;
        const char* text;
        double normalized;
    };
    // Numbers are read as percentages and then clamped, so 150 gives 1.0 and -20 gives 0.0. Text
    // without a number counts as 0 and still succeeds.
    const Case cases[] = {
        {0, "50", 0.5},  {1, "25.5", 0.255}, {3, "80", 0.8}, {4, "100.0", 1.0},      {2, "150", 1.0},
        {2, "-20", 0.0}, {3, "abc", 0.0},    {3, "", 0.0},   {kBypassId, "on", 1.0}, {kBypassId, "off", 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("ID ") + std::to_string(c.id) + " \"" + c.text + "\"");
        // A named, non-const buffer, because the SDK call takes a pointer to mutable characters.
        std::basic_string<Steinberg::Vst::TChar> text = Widen(c.text);
        // Starts outside the valid range, so a call that reports success without writing a result
        // fails the check, even in the rows that expect 0.
        Vst::ParamValue normalized = -1.0;
        ASSERT_EQ(Controller().getParamValueByString(c.id, text.data(), normalized), kResultOk);
        EXPECT_NEAR(normalized, c.normalized, 1e-12);
    }
}

// What the plug-in shows, it reads back as the same value.
TEST_F(Parameters, TextRoundTripsThroughTheValue) {
    // One or more of each text form: two decimals (0 and 2), one decimal (4) and the on/off
    // switch.
    for (Vst::ParamID id : {Vst::ParamID{0}, Vst::ParamID{2}, Vst::ParamID{4}, kBypassId}) {
        // These values lose nothing in the text, 0.25 being shown as 25.00 or 25.0. One like
        // 0.123456 would come back as 0.1235.
        for (double normalized : {0.0, 0.25, 0.5, 1.0}) {
            SCOPED_TRACE("ID " + std::to_string(id) + " at " + std::to_string(normalized));
            // The switch shows one of two states, so 0.25 must come back as 0 and 0.5 as 1,
            // std::round taking halves away from zero.
            const double shown = id == kBypassId ? std::round(normalized) : normalized;
            std::basic_string<Steinberg::Vst::TChar> text = Widen(Text(id, normalized));
            Vst::ParamValue back = -1.0;
            ASSERT_EQ(Controller().getParamValueByString(id, text.data(), back), kResultOk);
            EXPECT_NEAR(back, shown, 1e-12);
        }
    }
}

TEST_F(Parameters, ConvertBetweenPlainAndNormalized) {
    struct Case {
        Vst::ParamID id;
        double normalized;
        double plain;
    };
    const Case cases[] = {{0, 0.25, 25.0}, {1, 0.0, 0.0},         {2, 1.0, 100.0},      {3, 0.8, 80.0},
                          {4, 0.5, 50.0},  {kBypassId, 0.0, 0.0}, {kBypassId, 1.0, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE("ID " + std::to_string(c.id));
        // The tolerance is wider than on the next line because plain values run up to 100 and
        // normalized ones up to 1.
        EXPECT_NEAR(Controller().normalizedParamToPlain(c.id, c.normalized), c.plain, 1e-9);
        EXPECT_NEAR(Controller().plainParamToNormalized(c.id, c.plain), c.normalized, 1e-12);
    }
    EXPECT_DOUBLE_EQ(Controller().normalizedParamToPlain(3, 1.4), 100.0) << "clamped to the range";
    EXPECT_DOUBLE_EQ(Controller().plainParamToNormalized(3, 250.0), 1.0);
    EXPECT_DOUBLE_EQ(Controller().plainParamToNormalized(3, -3.0), 0.0);
}

TEST_F(Parameters, SetAndGetNormalizedValues) {
    EXPECT_EQ(Controller().setParamNormalized(3, 0.8), kResultOk);
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(3), 0.8);
    EXPECT_DOUBLE_EQ(instance_->StoredValues().at(3), 80.0) << "the plug-in parameter follows";

    // An overshoot is accepted, not refused: the call returns kResultOk and both the controller
    // and the stored value end at the limit.
    EXPECT_EQ(Controller().setParamNormalized(0, 1.7), kResultOk);
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(0), 1.0);
    EXPECT_DOUBLE_EQ(instance_->StoredValues().at(0), 100.0);
    EXPECT_EQ(Controller().setParamNormalized(4, -0.5), kResultOk);
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(4), 0.0);

    EXPECT_EQ(Controller().setParamNormalized(kBypassId, 1.0), kResultOk);
    EXPECT_DOUBLE_EQ(Controller().getParamNormalized(kBypassId), 1.0);
}

TEST_F(Parameters, UnknownIdsAreRefusedOrPassedThrough) {
    // Taken before the loop, so that the comparison at the end covers every refused write
    // together.
    const std::vector<uint8_t> before = instance_->State();
    // Just past the percentages, just past the bypass, and the highest 32-bit ID.
    for (Vst::ParamID id : {kUnknownId, Vst::ParamID{65537}, Vst::ParamID{0xFFFFFFFF}}) {
        SCOPED_TRACE("ID " + std::to_string(id));
        EXPECT_EQ(Controller().setParamNormalized(id, 0.5), kResultFalse);
        // This call returns a value and no result code, so 0.0 is the answer for an unknown ID.
        EXPECT_EQ(Controller().getParamNormalized(id), 0.0);
        Vst::String128 text{};
        EXPECT_EQ(Controller().getParamStringByValue(id, 0.5, text), kResultFalse);
        std::basic_string<Steinberg::Vst::TChar> input = Widen("50");
        Vst::ParamValue normalized = 0.0;
        EXPECT_EQ(Controller().getParamValueByString(id, input.data(), normalized), kResultFalse);
        // The conversions cannot report failure either and hand the input back. 42.0 stays 42.0,
        // unclamped, as there is no range to apply.
        EXPECT_EQ(Controller().normalizedParamToPlain(id, 0.3), 0.3);
        EXPECT_EQ(Controller().plainParamToNormalized(id, 42.0), 42.0);
    }
    EXPECT_EQ(instance_->State(), before) << "nothing changed";
}

}  // namespace
}  // namespace cranzel::test
