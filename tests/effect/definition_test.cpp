// The plug-in's identity record and its five parameters as a host and the editor see them.

#include "effect/cranzel_definition.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "effect_test_support.h"

namespace cranzel::test {
namespace {

TEST(CranzelDefinition, ConfigDescribesTheEffect) {
    const PluginConfig c = MakeCranzelConfig();
    EXPECT_EQ(c.paramCount, 5);
    EXPECT_EQ(c.presetCount, 1);
    // EXPECT_STREQ compares the characters, whereas EXPECT_EQ on C strings would compare the
    // pointers.
    EXPECT_STREQ(c.channelIoSpec, "2-2");
    EXPECT_STREQ(c.effectName, "CRANZEL");
    EXPECT_STREQ(c.productTitle, "CRANZEL");
    EXPECT_STREQ(c.vendorName, "orlinvex");
    EXPECT_EQ(c.versionCode, 0x00010000);
    EXPECT_EQ(c.latencySamples, 0);
    EXPECT_FALSE(c.acceptsMidi);
    EXPECT_FALSE(c.emitsMidi);
    EXPECT_FALSE(c.usesMpe);
    EXPECT_FALSE(c.chunkState);
    EXPECT_EQ(c.effectKind, 0);
    EXPECT_TRUE(c.hasEditor);
    EXPECT_EQ(c.editorWidth, 1024);
    EXPECT_EQ(c.editorHeight, 627);
    // The size limits are one third and three times the default size, with fractions dropped: 1024
    // / 3 gives 341 and 627 × 3 gives 1881.
    EXPECT_EQ(c.editorMinWidth, 341);
    EXPECT_EQ(c.editorMaxWidth, 3072);
    EXPECT_EQ(c.editorMinHeight, 209);
    EXPECT_EQ(c.editorMaxHeight, 1881);
    EXPECT_FALSE(c.hostCanResize);
    EXPECT_STREQ(c.bundleId, "");
    EXPECT_STREQ(c.appGroupId, "");
}

TEST(CranzelDefinition, FourCharacterCodesReadBackwardsInLittleEndianMemory) {
    const PluginConfig c = MakeCranzelConfig();
    // The cast makes both sides unsigned, so the code is compared as a plain bit pattern. The
    // first character sits in the highest byte.
    EXPECT_EQ(static_cast<uint32_t>(c.effectId), 0x43727A6Cu);  // 'C' 'r' 'z' 'l'
    EXPECT_EQ(static_cast<uint32_t>(c.vendorId), 0x57716672u);  // 'W' 'q' 'f' 'r'
    char bytes[4];
    // Little-endian memory stores the lowest byte first, so 0x43727A6C lies as 6C 7A 72 43. A
    // big-endian machine would fail this check.
    std::memcpy(bytes, &c.effectId, 4);
    // The length is passed because the array has no terminating zero.
    EXPECT_EQ(std::string(bytes, 4), "lzrC");
}

// One row per parameter. defaultText must agree with defaultValue and precision: 100 with one
// decimal reads "100.0".
struct ExpectedParam {
    int index;
    const char* name;
    double defaultValue;
    double step;
    int precision;
    const char* defaultText;
};

TEST(CranzelDefinition, ParametersMatchTheTableInIndexOrder) {
    const ExpectedParam expected[] = {
        {kParamResolution, "Resolution", 50.0, 0.01, 2, "50.00"},
        {kParamDownsample, "Downsample", 50.0, 0.01, 2, "50.00"},
        {kParamGateRate, "Gate Rate", 0.0, 0.01, 2, "0.00"},
        {kParamMix, "Mix", 50.0, 0.01, 2, "50.00"},
        {kParamVolume, "Volume", 100.0, 0.1, 1, "100.0"},
    };
    // Stops the build when the parameter count changes, so the table above has to be brought up to
    // date with it.
    static_assert(kNumParams == 5);
    TestParams params;
    for (const ExpectedParam& e : expected) {
        // Adds the parameter's name to any failure in this pass of the loop, since the checks
        // below are the same for each row.
        SCOPED_TRACE(e.name);
        const IParam& p = params[e.index];
        EXPECT_EQ(p.Kind(), ParamKind::Float);
        EXPECT_STREQ(p.Name(), e.name);
        EXPECT_STREQ(p.Label(), "%");
        EXPECT_STREQ(p.Group(), "");
        EXPECT_EQ(p.Flags(), 0u);
        EXPECT_EQ(p.GetShape().DisplayType(), 0);  // linear
        EXPECT_EQ(p.MinValue(), 0.0);
        EXPECT_EQ(p.MaxValue(), 100.0);
        EXPECT_EQ(p.Step(), e.step);
        EXPECT_EQ(p.DefaultValue(), e.defaultValue);
        // A newly built parameter must already hold its default, with no separate reset step.
        EXPECT_EQ(p.GetValue(), e.defaultValue);
        EXPECT_EQ(p.DisplayPrecision(), e.precision);
        EXPECT_TRUE(p.DisplayTexts().empty());
        // FormatDisplay is given the normalised position, not the plain value, so this also covers
        // the way back: 50 becomes 0.5 and must read "50.00".
        EXPECT_EQ(p.FormatDisplay(p.GetNormalized()), e.defaultText);
        EXPECT_DOUBLE_EQ(p.ToNormalized(25.0), 0.25);  // plain / 100
    }
}

}  // namespace
}  // namespace cranzel::test
