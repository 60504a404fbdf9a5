/*
 * Checks one parameter from its description through its value to its text and back. Initialisation
 * fixes range, step, kind and display precision, and the value tests then map between plain and
 * normalised numbers through the same constraining step. The display tests build on both:
 * formatting starts from a normalised value, parsing returns one, and fixed texts or a display
 * function can take the place of the number rules. Most tests make a linear parameter with a
 * helper and compare doubles exactly, so a change in the order of rounding, clamping and scaling
 * can show up as a failure.
 */
#include "framework/param.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "decimal_comma_locale.h"

namespace cranzel {
namespace {

// The default comes last here but second in InitFloat, so take care when moving arguments between
// the two. With no default given the value starts at 0, clamped to the range.
std::unique_ptr<IParam> MakeFloat(double minValue, double maxValue, double step, uint32_t flags = 0,
                                  double defaultValue = 0.0) {
    auto param = std::make_unique<IParam>();
    param->InitFloat("Param", defaultValue, minValue, maxValue, step, "%", "", flags);
    return param;
}

// The normalised value that maps to `plain` exactly on a linear parameter.
double NormalizedFor(const IParam& param, double plain) { return param.ToNormalized(plain); }

// Before any Init call a parameter already has a usable range of 0 to 1, so mapping a value does
// not divide by zero.
TEST(ParamInit, UninitialisedState) {
    IParam p;
    EXPECT_EQ(p.Kind(), ParamKind::None);
    EXPECT_EQ(p.GetValue(), 0.0);
    EXPECT_EQ(p.MinValue(), 0.0);
    EXPECT_EQ(p.MaxValue(), 1.0);
    EXPECT_EQ(p.Step(), 1.0);
    EXPECT_EQ(p.DefaultValue(), 0.0);
    EXPECT_EQ(p.DisplayPrecision(), 0);
    EXPECT_EQ(p.Flags(), 0u);
    EXPECT_STREQ(p.Name(), "");
    EXPECT_STREQ(p.Label(), "");
    EXPECT_STREQ(p.Group(), "");
    EXPECT_EQ(p.GetShape().DisplayType(), 0);
    EXPECT_TRUE(p.DisplayTexts().empty());
}

TEST(ParamInit, InitFloatStoresTheDescription) {
    IParam p;
    // The default of 250 lies outside the range on purpose: DefaultValue returns it as given,
    // while the current value is clamped to 100.
    p.InitFloat("Mix", 250.0, 0.0, 100.0, 0.01, "%", "Output", kFlagCannotAutomate);
    EXPECT_EQ(p.Kind(), ParamKind::Float);
    EXPECT_STREQ(p.Name(), "Mix");
    EXPECT_STREQ(p.Label(), "%");
    EXPECT_STREQ(p.Group(), "Output");
    EXPECT_EQ(p.MinValue(), 0.0);
    EXPECT_EQ(p.MaxValue(), 100.0);
    EXPECT_EQ(p.Step(), 0.01);
    EXPECT_EQ(p.DefaultValue(), 250.0);
    EXPECT_EQ(p.GetValue(), 100.0) << "the value starts as the constrained default";
    EXPECT_EQ(p.Flags(), static_cast<uint32_t>(kFlagCannotAutomate));
    EXPECT_FALSE(p.CanAutomate());
    EXPECT_EQ(p.DisplayPrecision(), 2);
}

TEST(ParamInit, TextsLongerThanTheirFieldAreCut) {
    IParam p;
    // 31 characters remain of 40, and the same limit holds for name, label and group.
    const std::string longText(40, 'x');
    p.InitFloat(longText.c_str(), 0.0, 0.0, 1.0, 0.1, longText.c_str(), longText.c_str());
    EXPECT_EQ(std::string(p.Name()), std::string(31, 'x'));
    EXPECT_EQ(std::string(p.Label()), std::string(31, 'x'));
    EXPECT_EQ(std::string(p.Group()), std::string(31, 'x'));
}

TEST(ParamInit, SteppedDefaultIsRounded) {
    // 0.74 / 0.5 = 1.48, which rounds to 1 step, so the value starts at 0.5.
    const auto p = MakeFloat(0.0, 10.0, 0.5, kFlagStepped, 0.74);
    EXPECT_EQ(p->GetValue(), 0.5);
}

TEST(ParamInit, RangeSpansAtLeastOneStep) {
    struct Case {
        double minValue, maxValue, step, expectedMax;
    };
    // The maximum is raised to minimum plus step when it lies below that: 5 to 5.5 with step 1
    // ends at 6, and the reversed range -1 to -3 with step 0.5 ends at -0.5. The minimum is never
    // moved.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{0, 100, 0.01, 100}, Case{5, 5.5, 1, 6}, Case{-1, -3, 0.5, -0.5},
                          Case{0, 1e-9, 1e-6, 1e-6}}) {
        const auto p = MakeFloat(c.minValue, c.maxValue, c.step);
        EXPECT_EQ(p->MinValue(), c.minValue);
        EXPECT_EQ(p->MaxValue(), c.expectedMax) << c.minValue << ".." << c.maxValue << " step " << c.step;
    }
}

TEST(ParamInit, DisplayPrecisionFollowsTheStep) {
    struct Case {
        double step;
        int precision;
    };
    // The precision is the number of decimals the step needs, at most 6: 0.25 needs 2, 10 needs
    // none, and 1e-9 is held at 6.
    for (const Case& c : {Case{0.01, 2}, Case{0.1, 1}, Case{1, 0}, Case{0.25, 2}, Case{1e-9, 6}, Case{0.5, 1},
                          Case{2.5, 1}, Case{10, 0}, Case{1e-7, 6}}) {
        EXPECT_EQ(MakeFloat(0, 100, c.step)->DisplayPrecision(), c.precision) << c.step;
    }
}

TEST(ParamInit, OtherKindsKeepTheirKind) {
    IParam b, i, e;
    b.InitBool("Bypass", true);
    i.InitInt("Voices", 4, 1, 8);
    // Three texts give the plain values 0, 1 and 2, so the maximum is 2 and a normalised 0.5 is
    // the middle text.
    e.InitEnum("Mode", 1, {"a", "b", "c"});
    EXPECT_EQ(b.Kind(), ParamKind::Bool);
    EXPECT_EQ(b.GetValue(), 1.0);
    EXPECT_EQ(i.Kind(), ParamKind::Int);
    EXPECT_EQ(i.MaxValue(), 8.0);
    EXPECT_EQ(i.GetValue(), 4.0);
    EXPECT_EQ(e.Kind(), ParamKind::Enum);
    EXPECT_EQ(e.MaxValue(), 2.0);
    EXPECT_EQ(e.FormatDisplay(0.5), "b");

    IParam preset;  // a kind chosen before InitFloat stays
    preset.InitInt("Steps", 0, 0, 3);
    preset.InitFloat("Steps", 0.0, 0.0, 3.0, 1.0);
    EXPECT_EQ(preset.Kind(), ParamKind::Int);
}

TEST(ParamValues, NormalizedMappingClampsBothWays) {
    const auto p = MakeFloat(0.0, 100.0, 0.01);
    struct Case {
        double plain, normalized;
    };
    for (const Case& c : {Case{50, 0.5}, Case{0, 0}, Case{100, 1}, Case{-10, 0}, Case{150, 1}, Case{25, 0.25}})
        EXPECT_EQ(p->ToNormalized(c.plain), c.normalized) << c.plain;
    // Normalised input outside 0 to 1 is clamped too: 1.5 gives 100 and -0.5 gives 0.
    for (const Case& c : {Case{50, 0.5}, Case{100, 1.5}, Case{0, -0.5}, Case{75, 0.75}})
        EXPECT_EQ(p->FromNormalized(c.normalized), c.plain) << c.normalized;

    // With a minimum other than 0 the offset counts: (0 + 12) / 24 = 0.5, and -12 + 0.25 * 24 =
    // -6.
    const auto bipolar = MakeFloat(-12.0, 12.0, 0.1);
    EXPECT_EQ(bipolar->ToNormalized(0.0), 0.5);
    EXPECT_EQ(bipolar->FromNormalized(0.25), -6.0);
}

TEST(ParamValues, ConstrainRoundsStepsHalfAwayThenClamps) {
    struct Case {
        uint32_t flags;
        double input, expected;
    };
    // Steps are counted from zero, not from the minimum: -0.25 / 0.5 = -0.5 rounds away from zero
    // to -1 step, which is -0.5. Clamping comes last, so 1.9 first rounds to 2.0 and then becomes
    // 1.0. Without the stepped flag the step does not round the value, and 0.74 stays.
    for (const Case& c : {Case{kFlagStepped, 0.74, 0.5}, Case{kFlagStepped, 0.75, 1.0}, Case{kFlagStepped, -0.25, -0.5},
                          Case{kFlagStepped, -0.24, 0.0}, Case{kFlagStepped, 1.9, 1.0}, Case{0, 0.74, 0.74},
                          Case{0, -3.0, -1.0}, Case{0, 3.0, 1.0}}) {
        const auto p = MakeFloat(-1.0, 1.0, 0.5, c.flags);
        EXPECT_EQ(p->Constrain(c.input), c.expected) << c.flags << " " << c.input;
    }
    const auto stepped = MakeFloat(0.0, 10.0, 0.5, kFlagStepped);
    EXPECT_EQ(stepped->ToNormalized(0.74), 0.05) << "ToNormalized constrains first";
    // 0.074 of 10 is 0.74, which rounds to 0.5, so the step applies in this direction as well.
    EXPECT_EQ(stepped->FromNormalized(0.074), 0.5);
}

TEST(ParamValues, SetValueStoresTheConstrainedValue) {
    const auto p = MakeFloat(0.0, 100.0, 0.01);
    p->SetValue(120.0);
    EXPECT_EQ(p->GetValue(), 100.0);
    // The normalised setter stores a plain value, 0.8 of 100 = 80, and reading it back divides
    // again.
    p->SetNormalized(0.8);
    EXPECT_EQ(p->GetValue(), 80.0);
    EXPECT_EQ(p->GetNormalized(), 0.8);
}

TEST(ParamValues, ValueIsSharedAcrossThreads) {
    const auto p = MakeFloat(0.0, 100.0, 0.01);
    std::thread writer([&] {
        for (int i = 0; i < 1000; ++i) p->SetValue(i % 2 ? 25.0 : 75.0);
    });
    for (int i = 0; i < 1000; ++i) {
        const double v = p->GetValue();
        // 0 is the default, seen when the reader runs before the first store. Any other number
        // would be a torn read, half of one value and half of another.
        ASSERT_TRUE(v == 0.0 || v == 25.0 || v == 75.0) << v;
    }
    writer.join();
}

struct FormatCase {
    const char* what;
    double minValue, maxValue, step;
    uint32_t flags;
    // Given as a plain value for readability; the test normalises it before formatting.
    double plain;
    const char* text;
};

TEST(ParamDisplay, FormatsNumbers) {
    // Halves round away from zero, so 2.5 shows as 3 and -2.5 as -3, where printf alone would
    // round to even and give 2 and -2. The plus sign appears only on positive values shown with
    // decimals. Negation comes before the sign is chosen, so -0.5 with both flags reads +0.50.
    // Long texts are cut to 32 characters, even in the middle of the decimals.
    for (const FormatCase& c : {
             FormatCase{"two decimals", 0, 100, 0.01, 0, 50, "50.00"},
             FormatCase{"one decimal", 0, 100, 0.1, 0, 100, "100.0"},
             FormatCase{"whole, half up", -10, 10, 1, 0, 2.5, "3"},
             FormatCase{"whole, half away from zero", -10, 10, 1, 0, -2.5, "-3"},
             FormatCase{"whole, beyond int", 0, 1e12, 1, 0, 1e12, "1000000000000"},
             FormatCase{"sign, positive", -1, 1, 0.01, kFlagSignDisplay, 0.5, "+0.50"},
             FormatCase{"sign, zero", -1, 1, 0.01, kFlagSignDisplay, 0, "0.00"},
             FormatCase{"sign, negative", -1, 1, 0.01, kFlagSignDisplay, -0.5, "-0.50"},
             FormatCase{"sign, whole", -10, 10, 1, kFlagSignDisplay, 3, "3"},
             FormatCase{"negate", -1, 1, 0.01, kFlagNegateDisplay, 0.5, "-0.50"},
             FormatCase{"negate, negative", -1, 1, 0.01, kFlagNegateDisplay, -0.25, "0.25"},
             FormatCase{"negate, zero", -1, 1, 0.01, kFlagNegateDisplay, 0, "0.00"},
             FormatCase{"negate, sign", -1, 1, 0.01, kFlagNegateDisplay | kFlagSignDisplay, -0.5, "+0.50"},
             FormatCase{"negate, sign, zero", -1, 1, 0.01, kFlagNegateDisplay | kFlagSignDisplay, 0, "0.00"},
             FormatCase{"six decimals", 0, 1, 1e-9, 0, 0.125, "0.125000"},
             FormatCase{"cut at 32 characters", 0, 1e30, 0.5, 0, 1e30, "1000000000000000019884624838656."},
             FormatCase{"cut at 32 characters", 0, 1e29, 1e-6, 0, 1e29, "99999999999999991433150857216.00"},
         }) {
        const auto p = MakeFloat(c.minValue, c.maxValue, c.step, c.flags);
        EXPECT_EQ(p->FormatDisplay(NormalizedFor(*p, c.plain)), c.text) << c.what;
    }
}

TEST(ParamDisplay, NegativeZeroIsNeverShownWithAMinus) {
    // Step rounding of a small negative value gives -0.0; negating it gives +0.0,
    // and negating an exact +0.0 gives -0.0 again.
    constexpr double kJustBelowZero = 0.4999;
    constexpr uint32_t kSign = kFlagSignDisplay;
    constexpr uint32_t kNegate = kFlagNegateDisplay;
    for (uint32_t flags : {0u, kSign, kNegate, kNegate | kSign}) {
        const auto p = MakeFloat(-1.0, 1.0, 0.01, flags | kFlagStepped);
        // Makes sure the input really gives -0.0: 0.4999 maps to -0.0002, which rounds to zero
        // steps and keeps its sign. Without this the test could pass for the wrong reason.
        ASSERT_TRUE(std::signbit(p->FromNormalized(kJustBelowZero)));
        EXPECT_EQ(p->FormatDisplay(kJustBelowZero), "0.00") << flags;
        // 0.5 maps to +0.0, which turns into -0.0 when the negate flag is set.
        EXPECT_EQ(p->FormatDisplay(0.5), "0.00") << flags;
    }
    // A step of 1 shows no decimals, so whole numbers need the same check of their own.
    const auto whole = MakeFloat(-10.0, 10.0, 1.0, kFlagNegateDisplay);
    EXPECT_EQ(whole->FormatDisplay(0.5), "0");
}

TEST(ParamDisplay, DisplayTextsMatchOnlyTheirExactValue) {
    const auto p = MakeFloat(0.0, 1.0, 0.01);
    p->AddDisplayText(0.5, "half");
    // Two entries share 0.25 to show that formatting and parsing search differently: formatting
    // stops at the first entry with the value, parsing at the entry with the text, so "quarter" is
    // still found.
    p->AddDisplayText(0.25, "");
    p->AddDisplayText(0.25, "quarter");
    EXPECT_EQ(p->FormatDisplay(0.5), "half");
    // The next double above 0.5 already misses the entry and falls back to the number rules.
    EXPECT_EQ(p->FormatDisplay(std::nextafter(0.5, 1.0)), "0.50");
    EXPECT_EQ(p->FormatDisplay(0.25), "0.25") << "the first entry for a value decides, an empty text means none";
    EXPECT_EQ(p->ParseDisplay("half"), 0.5);
    EXPECT_EQ(p->ParseDisplay("quarter"), 0.25);
    // With no matching text and no leading number the parse yields 0, which here is also the
    // normalised minimum.
    EXPECT_EQ(p->ParseDisplay("half "), 0.0) << "texts compare byte for byte";
    EXPECT_EQ(p->ParseDisplay("Half"), 0.0);
}

TEST(ParamDisplay, DisplayFunctionReplacesTheRules) {
    auto p = std::make_unique<IParam>();
    double seen = -1.0;
    p->InitFloat("Param", 0.0, 0.0, 10.0, 0.5, "", "", kFlagStepped, ShapeLinear(),
                 [&](double value, std::string& text) {
                     seen = value;
                     text = std::string(40, 'y');
                 });
    // A fixed text for the very value being shown proves that the function takes precedence over
    // it.
    p->AddDisplayText(2.5, "fixed");
    // 0.26 of 10 is 2.6, rounded to 2.5 before the function sees it. Its 40 characters are cut to
    // 32 like any other text.
    EXPECT_EQ(p->FormatDisplay(0.26), std::string(32, 'y'));
    EXPECT_EQ(seen, 2.5) << "the function receives the constrained plain value";
}

struct ParseCase {
    const char* text;
    double normalized;
};

TEST(ParamDisplay, ParsesDecimalText) {
    const auto p = MakeFloat(0.0, 100.0, 0.01);
    // The longest valid decimal prefix counts and the rest is ignored: "12.5 %" is 12.5, and "5e+"
    // drops its unfinished exponent and is 5. A comma ends the number. Hex, inf and nan, which
    // strtod would take, are not read as such: "0x10" stops after the 0.
    for (const ParseCase& c :
         {ParseCase{"75", 0.75}, ParseCase{"150", 1.0}, ParseCase{"abc", 0.0}, ParseCase{"12.5 %", 0.125},
          ParseCase{" \t25", 0.25}, ParseCase{"-5", 0.0}, ParseCase{"+50", 0.5}, ParseCase{"1e1", 0.1},
          ParseCase{"5e", 0.05}, ParseCase{"5e+", 0.05}, ParseCase{".5e1", 0.05}, ParseCase{"50.", 0.5},
          ParseCase{"12,5", 0.12}, ParseCase{"0x10", 0.0}, ParseCase{"inf", 0.0}, ParseCase{"nan", 0.0},
          ParseCase{"", 0.0}, ParseCase{"-", 0.0}}) {
        EXPECT_EQ(p->ParseDisplay(c.text), c.normalized) << '"' << c.text << '"';
    }
    // A number longer than any fixed buffer keeps its exponent.
    const std::string longNumber = "0." + std::string(80, '0') + "25e82";
    // The digits 25 stand at decimal places 81 and 82, so the number is 25e-82 * 1e82 = 25, or
    // 0.25 of the range. Cutting the text short would lose them or the exponent.
    EXPECT_EQ(p->ParseDisplay(longNumber.c_str()), 0.25);
}

TEST(ParamDisplay, ParseHonoursNegateAndStep) {
    const auto negated = MakeFloat(-1.0, 1.0, 0.01, kFlagNegateDisplay);
    // The typed sign is turned back first: "0.5" means -0.5, and (-0.5 + 1) / 2 = 0.25.
    EXPECT_EQ(negated->ParseDisplay("0.5"), 0.25);
    EXPECT_EQ(negated->ParseDisplay("-1"), 1.0);
    const auto stepped = MakeFloat(0.0, 10.0, 0.5, kFlagStepped);
    EXPECT_EQ(stepped->ParseDisplay("0.74"), 0.05);
    // 0.75 is 1.5 steps and rounds up to 1.0, which is 0.1 of the range; 99 is clamped to 10.
    EXPECT_EQ(stepped->ParseDisplay("0.75"), 0.1);
    EXPECT_EQ(stepped->ParseDisplay("99"), 1.0);
}

TEST(ParamDisplay, BoolAndEnumHaveNoNumericText) {
    IParam b;
    b.InitBool("Bypass", false);
    IParam e;
    e.InitEnum("Mode", 0, {"a", "b", "c"});
    // A digit is not a text of a switch, so "1" gives 0 and not 1.
    for (const ParseCase& c : {ParseCase{"on", 1.0}, ParseCase{"off", 0.0}, ParseCase{"1", 0.0}, ParseCase{"ON", 0.0}})
        EXPECT_EQ(b.ParseDisplay(c.text), c.normalized) << c.text;
    for (const ParseCase& c : {ParseCase{"c", 1.0}, ParseCase{"b", 0.5}, ParseCase{"2", 0.0}, ParseCase{"x", 0.0}})
        EXPECT_EQ(e.ParseDisplay(c.text), c.normalized) << c.text;

    IParam i;
    i.InitInt("Voices", 1, 0, 8);
    // 3.4 rounds to 3, and 3 / 8 = 0.375.
    EXPECT_EQ(i.ParseDisplay("3.4"), 0.375) << "Int parameters do read numbers";
}

TEST(ParamDisplay, TextIsTheSameInACommaLocale) {
    test::DecimalCommaLocale comma;
    // The locale depends on the machine, so its absence skips the test instead of failing it.
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";

    char plain[16];
    std::snprintf(plain, sizeof plain, "%.2f", 0.5);
    // Confirms that the C library now writes a comma; otherwise the checks below would prove
    // nothing about independence from the locale.
    ASSERT_STREQ(plain, "0,50") << "the thread's locale is not in effect";

    const auto p = MakeFloat(-100.0, 100.0, 0.01, kFlagSignDisplay);
    EXPECT_EQ(p->FormatDisplay(0.75), "+50.00");
    EXPECT_EQ(p->FormatDisplay(0.25), "-50.00");
    EXPECT_EQ(p->ParseDisplay("12.5 %"), p->ToNormalized(12.5));
    // Even here the comma ends the number, so 12 is read and not 12.5.
    EXPECT_EQ(p->ParseDisplay("12,5"), p->ToNormalized(12.0));
}

}  // namespace
}  // namespace cranzel
