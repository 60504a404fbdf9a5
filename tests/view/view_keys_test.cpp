// Keys the host passes to the editor view: the VST 3 to Windows key table, the
// character a key event carries, the host that only lets the space bar through, and
// the plug-in class, which hands every key back to the host.

#include <gtest/gtest.h>

#include <string>

#include "framework/host_identification.h"
#include "platform/key_lookup.h"
#include "view_fixtures.h"
#include "vst3/view_keys.h"

namespace cranzel::test {
namespace {
using Steinberg::kResultFalse;
using Steinberg::kResultTrue;

// Follows a key from the host's numbers to the plug-in's answer: first the code table alone, then
// the translation of character, code and modifiers into a KeyPress, then whole events sent through
// the view. There the recording plug-in stores each press it is given and answers with keyAnswer,
// which the view returns as kResultTrue or kResultFalse. The host's name is set before the view is
// made, because it decides which keys reach the plug-in. The last test uses the plain class, whose
// own answers count.
TEST(ViewKeys, VirtualKeysMapToWindowsKeys) {
    struct Case {
        int first, last;  // VST 3 codes
        int windows;      // the first one's Windows code; the rest follow in order
    };
    // A range counts up from its first code: in {24, 33, 96} code 27 must give 96 + 3 = 99. From
    // 128 on the result is the code less 80, so 145 gives 65 and 32767 gives 32687.
    const Case cases[] = {
        {1, 1, 8},      {2, 2, 9},      {3, 3, 12},     {4, 4, 13},
        {5, 5, 19},     {6, 6, 27},     {7, 7, 32},     {8, 8, 34},
        {9, 9, 35},     {10, 10, 36},   {11, 14, 37},   {15, 15, 33},
        {16, 16, 34},   {17, 17, 41},   {18, 18, 42},   {19, 19, 13},
        {20, 20, 44},   {21, 21, 45},   {22, 22, 46},   {23, 23, 47},
        {24, 33, 96},   {34, 39, 106},  {40, 51, 112},  {52, 52, 144},
        {53, 53, 145},  {54, 54, 16},   {55, 55, 17},   {56, 56, 18},
        {128, 128, 48}, {145, 145, 65}, {170, 170, 90}, {32767, 32767, 32687},
    };
    // The 'q' goes along with each code to show that the character has no say when the code is in
    // the table.
    for (const Case& c : cases)
        for (int code = c.first; code <= c.last; ++code)
            EXPECT_EQ(vst3::VirtualKeyToWindowsKey(code, 'q'), c.windows + (code - c.first)) << "code " << code;
    // Codes below zero and those between the named keys and 128 give 0: 127 has no key, while 128
    // already gives 48.
    for (int code : {-32768, -1, 58, 59, 100, 127})
        EXPECT_EQ(vst3::VirtualKeyToWindowsKey(code, 'q'), 0) << "code " << code;
}

TEST(ViewKeys, KeyEventsBecomeKeyPresses) {
    struct Case {
        char16_t character;
        int16_t keyCode;
        int16_t modifiers;
        const char* text;
        int vk;
        bool shift, control, alt;
    };
    // Text and key code are worked out separately. Code 129 gives 129 - 80 = 49, yet the text
    // stays the host's "x"; code 145 gives 65, which also serves as the text "A" because no
    // character came; code 300 gives 220, too high for ASCII, so the text is empty. For the
    // accented letter the expected key is asked of the platform, since the answer is the
    // platform's own.
    const Case cases[] = {
        {0, 145, 0, "A", 65, false, false, false},     // an ASCII key without a character
        {u'a', 0, 0, "a", 0x41, false, false, false},  // a character without a key code
        {0, vst3::kKeySpace, 0, " ", 32, false, false, false},
        {u'x', 129, 0, "x", 49, false, false, false},  // the host's character wins over the code's
        {0, 300, 0, "", 220, false, false, false},     // the code's character is not ASCII
        {u'\u00e9', 0, 0, "", platform::KeyForCharacter('\0'), false, false, false},  // two UTF-8 bytes: no text
        {0, 40, 0, "", 112, false, false, false},                                     // F1 types nothing
        {0, 1, vst3::kModifierShift, "", 8, true, false, false},
        {0, 1, vst3::kModifierCommand, "", 8, false, true, false},
        {0, 1, vst3::kModifierAlternate, "", 8, false, false, true},
        {0, 1, 1 << 3, "", 8, false, false, false},  // the Mac's Control key means nothing here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "character " << int(c.character) << " code " << c.keyCode);
        const KeyPress key = vst3::TranslateKeyEvent(c.character, c.keyCode, c.modifiers);
        EXPECT_EQ(std::string(key.utf8), c.text);
        EXPECT_EQ(key.vk, c.vk);
        EXPECT_EQ(key.shift, c.shift);
        EXPECT_EQ(key.control, c.control);
        EXPECT_EQ(key.alt, c.alt);
    }
}

TEST(ViewKeys, TheViewPassesKeysAndTheirAnswer) {
    auto plug = EditorRecordingCranzel::Make();
    auto view = MakeView(*plug);
    plug->keyAnswer = true;
    EXPECT_EQ(view->onKeyDown(0, 145, 0), kResultTrue);
    plug->keyAnswer = false;
    EXPECT_EQ(view->onKeyUp(u'a', 0, vst3::kModifierShift), kResultFalse);
    // The checks below index into the list, so the test has to stop here if a key did not arrive.
    ASSERT_EQ(plug->keys.size(), 2u);
    EXPECT_TRUE(plug->keys[0].down);
    EXPECT_STREQ(plug->keys[0].press.utf8, "A");
    EXPECT_EQ(plug->keys[0].press.vk, 65);
    EXPECT_FALSE(plug->keys[1].down);
    EXPECT_STREQ(plug->keys[1].press.utf8, "a");
    EXPECT_TRUE(plug->keys[1].press.shift);
}

TEST(ViewKeys, AHostThatKeepsItsKeysGetsOnlyTheSpaceBarPassedOn) {
    auto plug = EditorRecordingCranzel::Make();
    plug->SetHost("REAPER", 0);
    // If the name were not recognised, the refusals below would be tested against an ordinary
    // host, so the test stops here.
    ASSERT_EQ(plug->HostKind(), kHostReaper);
    auto view = MakeView(*plug);
    // With this answer a key that reached the plug-in would return kResultTrue, so each
    // kResultFalse below comes from the view itself.
    plug->keyAnswer = true;

    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    EXPECT_EQ(view->onKeyUp(0, 145, 0), kResultFalse);
    EXPECT_EQ(view->onKeyDown(u' ', 0, 0), kResultFalse) << "a space typed without the space key's code";
    EXPECT_TRUE(plug->keys.empty()) << "the plug-in is not asked";

    // The key's code decides, not its character: this event has no character and still passes, and
    // its text " " is made from the code.
    EXPECT_EQ(view->onKeyDown(0, vst3::kKeySpace, vst3::kModifierShift), kResultTrue);
    EXPECT_EQ(view->onKeyUp(u' ', vst3::kKeySpace, 0), kResultTrue);
    ASSERT_EQ(plug->keys.size(), 2u);
    for (const auto& key : plug->keys) {
        EXPECT_EQ(key.press.vk, 32);
        EXPECT_STREQ(key.press.utf8, " ");
    }
    EXPECT_TRUE(plug->keys[0].press.shift);
    EXPECT_FALSE(plug->keys[1].press.shift);
}

TEST(ViewKeys, ThePlugInClassLeavesEveryKeyToTheHost) {
    // The two hosts reach the same result by different ways: under REAPER the view turns back all
    // but the space key, while under the other host the plug-in class is asked and declines.
    for (const char* host : {"Bitwig Studio", "REAPER"}) {
        SCOPED_TRACE(host);
        Steinberg::IPtr<Cranzel> plug = Steinberg::owned(new Cranzel());
        plug->SetHost(host, 0);
        auto view = MakeView(*plug);
        struct Key {
            char16_t character;
            int16_t code;
        };
        for (const Key& key : {Key{u' ', vst3::kKeySpace}, Key{0, vst3::kKeySpace}, Key{u'a', 0}, Key{0, 145},
                               Key{0, 4}, Key{0, 40}, Key{u'=', vst3::kKeyEquals}}) {
            EXPECT_EQ(view->onKeyDown(key.character, key.code, 0), kResultFalse);
            EXPECT_EQ(view->onKeyUp(key.character, key.code, 0), kResultFalse);
        }
    }
}

}  // namespace
}  // namespace cranzel::test
