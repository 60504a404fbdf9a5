// Reading the page's messages: the member type rules, the key table and key text,
// and every kind of text outside the protocol.

#include "editor/page_message.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "webview/json_limits.h"
#include "editor/key_translation.h"
#include "page_message_cases.h"

namespace cranzel {
namespace {

// Hands JSON texts to the page message reader and compares the outcome with a short readable line,
// so a table case can state its meaning as plain text. Describe turns the variant a successful
// read returns into that line; a failed read is an empty optional. The size, nesting and NUL
// limits are also tested on their own, as are the two key helpers, which turn key codes and key
// names into the fields of a key press. The reader tests share one parameter count, which makes 0
// to 4 the valid indices, except where the count itself is under test.
constexpr int kParams = 5;

std::string Describe(const PageMessage& message) {
    char text[256];
    if (const auto* m = std::get_if<ParamValueFromPage>(&message)) {
        std::snprintf(text, sizeof text, "value %d %g", m->paramIdx, m->normalized);
    } else if (const auto* m = std::get_if<BeginParamChangeFromPage>(&message)) {
        std::snprintf(text, sizeof text, "begin %d", m->paramIdx);
    } else if (const auto* m = std::get_if<EndParamChangeFromPage>(&message)) {
        std::snprintf(text, sizeof text, "end %d", m->paramIdx);
    } else if (const auto* m = std::get_if<DataFromPage>(&message)) {
        std::string bytes;
        // Two lower-case hex digits per byte without separators, so the bytes 0x01 0xff read
        // "01ff"; an empty payload reads "none".
        for (const uint8_t byte : m->data) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02x", byte);
            bytes += hex;
        }
        std::snprintf(text, sizeof text, "data %d %d %s", m->msgTag, m->ctrlTag,
                      bytes.empty() ? "none" : bytes.c_str());
    } else if (const auto* m = std::get_if<MidiFromPage>(&message)) {
        std::snprintf(text, sizeof text, "midi %d %d %d", m->message.status, m->message.data1, m->message.data2);
        // The offset has no place in the text, so it is checked here for each MIDI message
        // described.
        EXPECT_EQ(m->message.offset, 0);
    } else if (const auto* m = std::get_if<KeyFromPage>(&message)) {
        // The %s below reads up to the terminator, so the last byte must be zero even when the
        // text fills the four before it.
        EXPECT_EQ(m->key.utf8[4], '\0');
        // Shift, control and alt have fixed places: code 65 with text "a" and only shift held
        // reads "key 65 'a' S-- down".
        std::snprintf(text, sizeof text, "key %d '%s' %c%c%c %s", m->key.vk, m->key.utf8, m->key.shift ? 'S' : '-',
                      m->key.control ? 'C' : '-', m->key.alt ? 'A' : '-', m->isUp ? "up" : "down");
    }
    return text;
}

TEST(PageMessage, MessagesInsideTheProtocolReadAsTheirCalls) {
    for (const test::InsideCase& c : test::kInsideProtocol) {
        const std::optional<PageMessage> message = ReadPageMessage(c.json, kParams);
        // An assertion rather than an expectation, because the next line dereferences the
        // optional.
        ASSERT_TRUE(message) << c.json;
        EXPECT_EQ(Describe(*message), c.meaning) << c.json;
    }
}

TEST(PageMessage, TextsOutsideTheProtocolReadAsNothing) {
    for (const std::string_view json : test::kOutsideProtocol) EXPECT_FALSE(ReadPageMessage(json, kParams)) << json;
}

// Bounded before any parse: text over the size bound, or nested deeper than the
// depth bound, reads as nothing, however valid; up to the bounds it reads as usual.
TEST(PageMessage, TextsOverTheSizeOrDepthBoundReadAsNothing) {
    // The outer object is itself one level, hence depth - 1 arrays: depth 3 gives "extra":[[]]
    // inside the braces. The depth must be at least 1, since a negative count would become a huge
    // string length.
    const auto nestedIn = [](int depth) {
        return R"({"msg":"BPCFUI","paramIdx":2,"extra":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') +
               "}";
    };
    EXPECT_TRUE(ReadPageMessage(nestedIn(kMaxJsonDepth), kParams));
    EXPECT_FALSE(ReadPageMessage(nestedIn(kMaxJsonDepth + 1), kParams));
    // These brackets are never closed, so the text is no valid JSON anyway; what counts here is
    // that the call returns at all.
    EXPECT_FALSE(ReadPageMessage(std::string(60'000'000, '['), kParams)) << "the nested 60 MB message";

    const std::string head = R"({"msg":"BPCFUI","paramIdx":2,"pad":")";
    const std::string tail = R"("})";
    // The padding sits inside a string member and fills exactly what head and tail leave over, so
    // the message is valid and as long as the bound allows.
    const std::string fits = head + std::string(kMaxPageMessageBytes - head.size() - tail.size(), ' ') + tail;
    ASSERT_EQ(fits.size(), kMaxPageMessageBytes);
    EXPECT_TRUE(ReadPageMessage(fits, kParams));
    // One space more and otherwise the same text, so only its size can make it read as nothing.
    const std::string over = head + std::string(kMaxPageMessageBytes + 1 - head.size() - tail.size(), ' ') + tail;
    EXPECT_FALSE(ReadPageMessage(over, kParams));
    // Brackets inside strings are text, escaped quotes included.
    EXPECT_TRUE(
        ReadPageMessage(R"({"msg":"BPCFUI","paramIdx":2,"s":"\"[[[[)" + std::string(100, '[') + R"("})", kParams));
}

TEST(JsonNesting, CountsArraysAndObjectsOutsideStrings) {
    struct Case {
        const char* text;
        int deepest;  // the smallest bound the text is within
    };
    // Closing brackets without an opener must not push the depth below zero: "]]]][[" still
    // reaches 2. In the last case the escaped backslash leaves the next quote free to end the
    // string, so both brackets after it count and the depth is 3.
    for (const Case& c : {Case{"", 0}, Case{"1", 0}, Case{"[]", 1}, Case{"{\"a\":[{}]}", 3}, Case{"[[]][[]]", 2},
                          Case{"\"[[[\"", 0}, Case{"[\"\\\"[[\"]", 1}, Case{"]]]][[", 2}, Case{"[\"\\\\\"[[", 3}}) {
        // Passing at the depth and failing one below it pins the exact count; a depth of 0 has no
        // lower bound to try.
        EXPECT_TRUE(JsonNestingWithin(c.text, c.deepest)) << c.text;
        if (c.deepest > 0) {
            EXPECT_FALSE(JsonNestingWithin(c.text, c.deepest - 1)) << c.text;
        }
    }
}

TEST(JsonLimits, ANulCharacterRawOrEscapedInAStringIsFound) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        bool holdsNul;
    };
    for (const Case& c :
         {Case{R"({"msg":"SPVFUI","value":0.5})", false}, Case{"{\"a\":1}\0garbage"s, true}, Case{"\0"s, true},
          Case{R"({"a":"x\u0000y"})", true}, Case{R"("\u0000")", true}, Case{R"({"a":"\\u0000"})", false},
          Case{R"({"a":"\"\u0000"})", true}, Case{R"({"a":"\u00000"})", true}, Case{R"({"a":"\u0001"})", false},
          Case{R"({"u0000":"\\"})", false}, Case{R"(\u0000)", false}})
        EXPECT_EQ(JsonTextHoldsNul(c.text), c.holdsNul) << c.text;
}

TEST(PageMessage, ParameterIndicesDependOnTheParameterCount) {
    const std::string_view json = R"({"msg":"BPCFUI","paramIdx":7})";
    // An index must be below the count: 7 fails with seven parameters and passes with eight.
    EXPECT_FALSE(ReadPageMessage(json, 7));
    EXPECT_TRUE(ReadPageMessage(json, 8));
    EXPECT_FALSE(ReadPageMessage(R"({"msg":"BPCFUI","paramIdx":0})", 0)) << "no parameters, no index";
    // Only the parameter messages look at the count.
    EXPECT_TRUE(ReadPageMessage(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1})", 0));
}

TEST(PageMessage, TheLastOfTwoEqualMembersCounts) {
    const auto message = ReadPageMessage(R"({"msg":"XYZ","paramIdx":1,"msg":"BPCFUI"})", kParams);
    ASSERT_TRUE(message);
    EXPECT_EQ(Describe(*message), "begin 1");
}

TEST(KeyTranslation, KeysKeepTheirCodeKeypadDigitsBecomeDigitsTheRestHaveNone) {
    std::set<int> same = {8, 9, 13, 27, 45, 46};
    for (int k = 16; k <= 20; ++k) same.insert(k);
    for (int k = 32; k <= 40; ++k) same.insert(k);
    for (int k = 48; k <= 57; ++k) same.insert(k);
    for (int k = 65; k <= 90; ++k) same.insert(k);
    for (int k = 112; k <= 123; ++k) same.insert(k);
    // The range runs past both ends of the table and through its gaps, so codes without a key,
    // such as 0 or 300, are checked to give 0.
    for (int k = -2; k <= 300; ++k) {
        int expected = 0;
        if (same.count(k)) expected = k;
        // Keypad codes 96 to 105 land on the digit codes 48 to 57, so 96 becomes 48.
        if (k >= 96 && k <= 105) expected = k - 48;
        EXPECT_EQ(VirtualKeyFromKeyCode(k), expected) << k;
    }
    EXPECT_EQ(VirtualKeyFromKeyCode(100), 52) << "keypad 4 is the digit 4";
    EXPECT_EQ(VirtualKeyFromKeyCode(INT64_MAX), 0);
    EXPECT_EQ(VirtualKeyFromKeyCode(INT64_MIN), 0);
    // Cut to 32 bits this value would be 65, a valid key, so the range must be judged on the full
    // 64-bit code.
    EXPECT_EQ(VirtualKeyFromKeyCode(65 + (int64_t{1} << 32)), 0) << "no wrap into the table";
}

TEST(KeyTranslation, KeyTextUpToFourBytesIsKeptLongerTextIsLeftOut) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a", "a"},
        {"", ""},
        {"\xe2\x82\xac", "\xe2\x82\xac"},          // three bytes
        {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},  // four bytes
        {"Tab", "Tab"},
        {"Home", "Home"},
        {"Enter", ""},
        {"ArrowLeft", ""},
        {"\xc3\xa9\xc3\xa9\xc3\xa9", ""},  // never cut inside a character
        {std::string_view("a\0bcdef", 7), "a"},
    };
    for (const auto& [text, kept] : cases) {
        KeyPress key;
        // Filling the field first exposes a terminator that is not written, and old text left
        // behind when the new text is too long to keep.
        std::memset(key.utf8, 'x', sizeof key.utf8);
        SetKeyText(key, text);
        EXPECT_EQ(std::string(key.utf8), kept) << text;
        EXPECT_EQ(key.utf8[4], '\0');
    }
}

}  // namespace
}  // namespace cranzel
