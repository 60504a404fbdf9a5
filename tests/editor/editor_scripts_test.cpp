// The script calls run in the page: their exact texts, the Base64 payloads and their
// counts, the cut at the longest script, and numbers that ignore the host's locale.

#include "editor/editor_scripts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/base64.h"
#include "decimal_comma_locale.h"

namespace cranzel {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(EditorScripts, EachCallHasItsExactText) {
    const std::vector<uint8_t> abc = Bytes("abc");
    const std::vector<uint8_t> ab = Bytes("ab");
    // The second number of SAMFD is the text's length plus one: "abc" and "ab" both encode to four
    // characters and give 5. An empty payload gives 0, not 1. MIDI bytes are printed in decimal,
    // 0x90 as 144, and the message's first field, 17, does not appear in the script.
    const std::pair<std::string, std::string> cases[] = {
        {DataMessageScript(3, abc), "SAMFD(3, 5, 'YWJj')"},
        {DataMessageScript(3, ab), "SAMFD(3, 5, 'YWI=')"},
        {DataMessageScript(3, {}), "SAMFD(3, 0, '')"},
        {DataMessageScript(-1, Bytes("{}")), "SAMFD(-1, 5, 'e30=')"},
        {ParameterValueScript(4, 1.0), "SPVFD(4, 1.000000)"},
        {ParameterValueScript(0, 0.5), "SPVFD(0, 0.500000)"},
        {ParameterValueScript(2, 0.1234567), "SPVFD(2, 0.123457)"},
        {ControlValueScript(7, 0.25), "SCVFD(7, 0.250000)"},
        {ControlValueScript(-1, 42.0), "SCVFD(-1, 42.000000)"},
        // SCMFD carries the data size itself, not the text's length.
        {ControlMessageScript(7, 1, abc), "SCMFD(7, 1, 3, 'YWJj')"},
        {ControlMessageScript(7, 1, ab), "SCMFD(7, 1, 2, 'YWI=')"},
        {ControlMessageScript(-1, 9, {}), "SCMFD(-1, 9, 0, '')"},
        {MidiMessageScript(MidiMessage{17, 0x90, 60, 127}), "SMMFD(144, 60, 127)"},
        {MidiMessageScript(MidiMessage{0, 0xFF, 0, 255}), "SMMFD(255, 0, 255)"},
    };
    for (const auto& [script, expected] : cases) EXPECT_EQ(script, expected);
}

TEST(EditorScripts, ScopeSnapshotCountsItsTextPlusOne) {
    // 2052 bytes are 684 groups of three, so 684 * 4 = 2736 characters without fill, and the
    // script says 2737.
    const std::vector<uint8_t> snapshot(2052, 0x7f);
    const std::string script = DataMessageScript(2, snapshot);
    const std::string base64 = Base64Encode(snapshot);
    ASSERT_EQ(base64.size(), 2736u);
    EXPECT_EQ(script, "SAMFD(2, 2737, '" + base64 + "')");
}

TEST(EditorScripts, PayloadBytesAreNoneWithoutPointerOrPositiveSize) {
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_EQ(PayloadBytes(3, bytes).size(), 3u);
    EXPECT_TRUE(PayloadBytes(0, bytes).empty());
    EXPECT_TRUE(PayloadBytes(-5, bytes).empty());
    EXPECT_TRUE(PayloadBytes(3, nullptr).empty());
    // A negative size ends up as the same script as an empty payload, so the call is still made.
    EXPECT_EQ(DataMessageScript(3, PayloadBytes(-5, bytes)), "SAMFD(3, 0, '')");
}

TEST(EditorScripts, LongScriptsAreCutAtTheLimit) {
    // 6200 bytes: 8268 characters of Base64, more than a script may hold.
    const std::vector<uint8_t> big(6200, 0xab);
    const std::string full = "SAMFD(3, 8269, '" + Base64Encode(big) + "')";
    // Without this guard a shorter payload would make the comparison below pass with no cut at
    // all.
    ASSERT_GT(full.size(), 8192u);
    const std::string cut = DataMessageScript(3, big);
    EXPECT_EQ(cut.size(), 8192u);
    // The cut keeps a plain prefix, so the closing quote and parenthesis are lost while the count
    // still names the whole text.
    EXPECT_EQ(cut, full.substr(0, 8192));

    // 6000 bytes give 8000 characters; the 16 before them and the 2 after make 8018, under the
    // limit of 8192.
    const std::vector<uint8_t> fits(6000, 0xab);
    const std::string whole = DataMessageScript(3, fits);
    EXPECT_EQ(whole, "SAMFD(3, 8001, '" + Base64Encode(fits) + "')") << "8018 characters fit";

    // The limit counts characters exactly, at its edge too.
    EXPECT_EQ(ParameterValueScript(1, 0.5, 18), "SPVFD(1, 0.500000)");
    // The whole call has 18 characters, so a limit of 17 drops just the parenthesis.
    EXPECT_EQ(ParameterValueScript(1, 0.5, 17), "SPVFD(1, 0.500000");
    EXPECT_EQ(ParameterValueScript(1, 0.5, 0), "");
}

TEST(EditorScripts, NumbersUseAPointWhateverTheLocale) {
    // In such a locale printf-style formatting writes 0,500000, and the comma would split one
    // script argument into two. Where none is installed the test is skipped, since it could prove
    // nothing.
    test::DecimalCommaLocale comma;
    if (!comma.Active()) GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(ParameterValueScript(0, 0.5), "SPVFD(0, 0.500000)");
    EXPECT_EQ(ControlValueScript(1, -2.75), "SCVFD(1, -2.750000)");
    EXPECT_EQ(DataMessageScript(3, Bytes("abc")), "SAMFD(3, 5, 'YWJj')");
}

}  // namespace
}  // namespace cranzel
