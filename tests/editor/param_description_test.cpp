// The parameter description the page receives after a load: the exact text for the
// plug-in's five parameters, the members for every kind of parameter, six decimals
// through "%f", names that are not valid UTF-8, and the host's locale.

#include "editor/param_description.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "editor/web_view_editor_delegate.h"
#include "protocol_plugin.h"
#include "decimal_comma_locale.h"

namespace cranzel {
namespace {

// The adjacent literals join into one text without line breaks. Members stand in alphabetical
// order, and whole numbers keep their ".0", because the comparison is byte for byte.
constexpr const char* kCranzelDescription =
    R"({"id":"params","params":[)"
    R"({"default":50.0,"display_type":0,"id":0,"max":100.0,"min":0.0,"name":"Resolution","rate":"control","type":"float"},)"
    R"({"default":50.0,"display_type":0,"id":1,"max":100.0,"min":0.0,"name":"Downsample","rate":"control","type":"float"},)"
    R"({"default":0.0,"display_type":0,"id":2,"max":100.0,"min":0.0,"name":"Gate Rate","rate":"control","type":"float"},)"
    R"({"default":50.0,"display_type":0,"id":3,"max":100.0,"min":0.0,"name":"Mix","rate":"control","type":"float"},)"
    R"({"default":100.0,"display_type":0,"id":4,"max":100.0,"min":0.0,"name":"Volume","rate":"control","type":"float"}]})";

// A delegate whose parameters a test sets up one by one.
class BareEditor final : public WebViewEditorDelegate {
public:
    // The count fixes how many entries the description has, whether or not a test initialises each
    // parameter.
    explicit BareEditor(int nParams) : WebViewEditorDelegate(nParams) {}
    void BeginParamChangeFromEditor(int) override {}
    void EndParamChangeFromEditor(int) override {}
};

// Reports display type 2 where the other parameters in these tests show 0, so the number in the
// description can only come from the shape.
class SteppedShape final : public Shape {
public:
    // The class has no state, so a fresh object is a complete clone.
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<SteppedShape>(); }
    int DisplayType() const override { return 2; }
    double NormalizedToValue(double normalized, const IParam&) const override { return normalized; }
    double ValueToNormalized(double value, const IParam&) const override { return value; }
};

TEST(ParamDescription, DescribesTheFiveParametersByteForByte) {
    test::ProtocolPlugin plugin;
    EXPECT_EQ(ParamDescriptionJson(plugin), kCranzelDescription);
    EXPECT_NE(
        ParamDescriptionJson(plugin).find(
            R"({"default":50.0,"display_type":0,"id":3,"max":100.0,"min":0.0,"name":"Mix","rate":"control","type":"float"})"),
        std::string::npos);
}

TEST(ParamDescription, DescribesTheRangeAndDefaultNotTheCurrentValue) {
    test::ProtocolPlugin plugin;
    // The current value is now 80, but the text must still give the default of 50.
    plugin.GetParam(3)->SetValue(80.0);
    EXPECT_EQ(ParamDescriptionJson(plugin), kCranzelDescription);
}

TEST(ParamDescription, EveryKindHasItsTypeAndNoneHasNone) {
    // Five parameters are created and four are set up below. The fifth still gets an entry, with
    // an empty name and no "type" member.
    BareEditor editor(5);
    editor.GetParam(0)->InitBool("Bypass", true);
    editor.GetParam(1)->InitInt("Voices", 4, 1, 16);
    // Three choices give the range 0 to 2, and the default is the index of the choice, here "B".
    // The boolean above becomes a range of 0 to 1 with default 1.
    editor.GetParam(2)->InitEnum("Mode", 1, {"A", "B", "C"});
    editor.GetParam(3)->InitFloat("Tilt", 0.0, -1.0, 1.0, 0.01, "", "", 0, SteppedShape());
    // Parameter 4 stays uninitialised: kind None.
    EXPECT_EQ(
        ParamDescriptionJson(editor),
        R"({"id":"params","params":[)"
        R"({"default":1.0,"display_type":0,"id":0,"max":1.0,"min":0.0,"name":"Bypass","rate":"control","type":"bool"},)"
        R"({"default":4.0,"display_type":0,"id":1,"max":16.0,"min":1.0,"name":"Voices","rate":"control","type":"int"},)"
        R"({"default":1.0,"display_type":0,"id":2,"max":2.0,"min":0.0,"name":"Mode","rate":"control","type":"enum"},)"
        R"({"default":0.0,"display_type":2,"id":3,"max":1.0,"min":-1.0,"name":"Tilt","rate":"control","type":"float"},)"
        R"({"default":0.0,"display_type":0,"id":4,"max":1.0,"min":0.0,"name":"","rate":"control"}]})");
}

TEST(ParamDescription, NumbersCarryAtMostSixDecimals) {
    BareEditor editor(1);
    // "%f" turns 0.1234566 into 0.123457 and 1234.56789049 into 1234.567890, whose last zero
    // disappears when the parsed number is written again. The minimum is printed as -0.000000 and
    // is read back as negative zero.
    editor.GetParam(0)->InitFloat("Odd", 0.1234566, -0.0000004, 1234.56789049, 0.000001);
    const nlohmann::json entry = nlohmann::json::parse(ParamDescriptionJson(editor))["params"][0];
    EXPECT_EQ(entry["default"].dump(), "0.123457");
    EXPECT_EQ(entry["max"].dump(), "1234.56789");
    EXPECT_EQ(entry["min"].dump(), "-0.0") << "\"%f\" keeps the sign of a value that rounds to zero";
}

TEST(ParamDescription, NoDescriptionAtAllWithoutParameters) {
    BareEditor editor(0);
    // Zero parameters still give a complete object; only its array is empty.
    EXPECT_EQ(ParamDescriptionJson(editor), R"({"id":"params","params":[]})");
}

TEST(ParamDescription, NamesCutInsideACharacterAreRepairedNotThrown) {
    BareEditor editor(2);
    // The name field keeps 31 bytes: the cut falls inside the two bytes of "ñ".
    editor.GetParam(0)->InitFloat("Ganancia de la salida del cana\xc3\xb1", 0.0, 0.0, 1.0, 0.01);
    // A quote, a backslash and a line break each need an escape in JSON. Reading the text back
    // must return the original name.
    editor.GetParam(1)->InitFloat("Say \"hi\"\\\n", 0.0, 0.0, 1.0, 0.01);
    std::string text;
    // The JSON library throws by default when it writes a string that is not valid UTF-8, so the
    // cut name has to be dealt with before or during writing.
    ASSERT_NO_THROW(text = ParamDescriptionJson(editor));
    // The last argument turns a syntax error into a discarded value instead of an exception, so
    // the assertion below can print the offending text.
    const nlohmann::json description = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(description.is_discarded()) << text;
    // The text before the cut letter is 30 bytes, so only its first byte, C3, fits as byte 31.
    // That lone byte becomes the replacement character U+FFFD, written as EF BF BD.
    EXPECT_EQ(description["params"][0]["name"], "Ganancia de la salida del cana\xef\xbf\xbd");
    EXPECT_EQ(description["params"][1]["name"], "Say \"hi\"\\\n");
    EXPECT_NE(text.find(R"("name":"Say \"hi\"\\\n")"), std::string::npos) << "JSON escaping";
}

TEST(ParamDescription, IsTheSameTextInADecimalCommaLocale) {
    test::DecimalCommaLocale comma;
    // Without such a locale the comparison would pass without testing anything, so the test is
    // skipped instead.
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    test::ProtocolPlugin plugin;
    EXPECT_EQ(ParamDescriptionJson(plugin), kCranzelDescription);

    // The five parameters above have only whole numbers, where a lost fraction would go unnoticed.
    // These three values have digits after the decimal point that must survive.
    BareEditor editor(1);
    editor.GetParam(0)->InitFloat("Odd", 0.25, -1.5, 2.125, 0.001);
    EXPECT_EQ(
        ParamDescriptionJson(editor),
        R"({"id":"params","params":[{"default":0.25,"display_type":0,"id":0,"max":2.125,"min":-1.5,"name":"Odd","rate":"control","type":"float"}]})");
}

}  // namespace
}  // namespace cranzel
