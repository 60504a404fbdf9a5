// What the page's messages do to the plug-in: parameter values and gestures reaching
// the host, tagged requests reaching the message handler, MIDI queued for the
// processor, keys routed by direction, and nothing at all for anything outside the
// protocol. Also the delegate's own answers to keys, resizes and a ready browser.

#include "editor/web_view_editor_delegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "page_message_cases.h"
#include "protocol_plugin.h"

namespace cranzel {
namespace {

using test::ProtocolPlugin;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The page sends values on a 0 to 1 scale while the parameter holds its own units: 0.25 is stored
// as 25.0. The host is told the 0 to 1 number, so the two expectations use different scales on
// purpose.
TEST(PageMessages, AValueFromThePageSetsTheParameterAndInformsTheHost) {
    ProtocolPlugin plugin;
    plugin.OnPageMessage(R"({"msg":"SPVFUI","paramIdx":3,"value":0.25})");
    EXPECT_EQ(plugin.GetParam(3)->GetValue(), 25.0);
    EXPECT_THAT(plugin.log, ElementsAre("InformHostOfParamValue(3,0.25)"));
}

TEST(PageMessages, AGestureIsForwardedAsItArrives) {
    ProtocolPlugin plugin;
    plugin.OnPageMessage(R"({"msg":"BPCFUI","paramIdx":3})");
    plugin.OnPageMessage(R"({"msg":"SPVFUI","paramIdx":3,"value":0.8})");
    // The gesture messages carry no value, so the 80.0 checked below can only come from the value
    // message between them.
    plugin.OnPageMessage(R"({"msg":"EPCFUI","paramIdx":3})");
    // Neither order nor pairing is checked: an end without a beginning goes out too.
    plugin.OnPageMessage(R"({"msg":"EPCFUI","paramIdx":1})");
    EXPECT_EQ(plugin.GetParam(3)->GetValue(), 80.0);
    // 0.8 has no exact double, so the log's long form shows the nearest one. The full digits make
    // a change of even one bit on the way to the host visible.
    EXPECT_THAT(plugin.log, ElementsAre("BeginHostParamEdit(3)", "InformHostOfParamValue(3,0.80000000000000004)",
                                        "EndHostParamEdit(3)", "EndHostParamEdit(1)"));
}

TEST(PageMessages, TheHostGetsTheValueAsThePageSentIt) {
    ProtocolPlugin plugin;
    // 1.5 lies past the top of the scale. The parameter stops at 100.0 instead of 150.0, but the
    // number given to the host is not clamped with it.
    plugin.OnPageMessage(R"({"msg":"SPVFUI","paramIdx":0,"value":1.5})");
    EXPECT_EQ(plugin.GetParam(0)->GetValue(), 100.0) << "the parameter keeps its range";
    EXPECT_THAT(plugin.log, ElementsAre("InformHostOfParamValue(0,1.5)"));
}

TEST(PageMessages, ATaggedRequestReachesTheMessageHandler) {
    ProtocolPlugin plugin;
    plugin.OnPageMessage(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1})");
    // The two padding signs mean the base64 text holds a single byte, which is why the handler
    // sees size 1 here and 0 for the request above.
    plugin.OnPageMessage(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"QQ=="})");
    EXPECT_THAT(plugin.log, ElementsAre("HandleEditorMessage(1,-1,0)", "HandleEditorMessage(1,-1,1)"));
    // Stops the test if a message is absent, because the lines below index the vector.
    ASSERT_EQ(plugin.messages.size(), 2u);
    EXPECT_FALSE(plugin.messages[0].hasBytes) << "no data, no bytes";
    EXPECT_TRUE(plugin.messages[1].hasBytes);
    EXPECT_THAT(plugin.messages[1].bytes, ElementsAre(0x41));
}

TEST(PageMessages, MidiFromThePageIsQueuedUntilTheQueueIsFull) {
    ProtocolPlugin plugin;
    // The loop number goes out as the first data byte, so each message can be told apart when it
    // is taken from the queue.
    for (int i = 0; i < 40; ++i)
        plugin.OnPageMessage(R"({"msg":"SMMFUI","statusByte":144,"dataByte1":)" + std::to_string(i) +
                             R"(,"dataByte2":100})");
    EXPECT_EQ(plugin.midiMsgsFromEditor_.Count(), 32u) << "the 33rd and later are dropped";
    MidiMessage first;
    ASSERT_TRUE(plugin.midiMsgsFromEditor_.Pop(first));
    EXPECT_EQ(first.offset, 0);
    EXPECT_EQ(first.status, 0x90);
    // Getting message 0 back shows that the oldest entries survive: a full queue refuses new
    // messages rather than overwriting what waits.
    EXPECT_EQ(first.data1, 0);
    EXPECT_EQ(first.data2, 100);
    // The pop left 31 messages, so this one brings the count back to 32.
    plugin.OnPageMessage(R"({"msg":"SMMFUI","statusByte":128,"dataByte1":99,"dataByte2":0})");
    EXPECT_EQ(plugin.midiMsgsFromEditor_.Count(), 32u) << "one more fits after one was taken";
    EXPECT_THAT(plugin.log, IsEmpty()) << "nothing reaches the host";
}

TEST(PageMessages, KeysGoDownOrUpAsThePageSays) {
    ProtocolPlugin plugin;
    plugin.OnPageMessage(R"({"msg":"SKPFUI","keyCode":65,"utf8":"a","S":false,"C":false,"A":false,"isUp":false})");
    // Key code 100 with the text "4" arrives as 52, the code of the digit itself, so a handler
    // sees one code for that digit. The page's S, C and A flags become shift, control and alt.
    plugin.OnPageMessage(R"({"msg":"SKPFUI","keyCode":100,"utf8":"4","S":true,"C":true,"A":false,"isUp":true})");
    EXPECT_THAT(plugin.log, ElementsAre("HandleEditorKeyDown(65,a)", "HandleEditorKeyUp(52,4)"));
    ASSERT_EQ(plugin.keys.size(), 2u);
    EXPECT_FALSE(plugin.keys[0].shift || plugin.keys[0].control || plugin.keys[0].alt);
    EXPECT_TRUE(plugin.keys[1].shift && plugin.keys[1].control && !plugin.keys[1].alt);
}

TEST(PageMessages, MessagesOutsideTheProtocolHaveNoEffect) {
    ProtocolPlugin plugin;
    // Parameter changes need not appear in the log, so the values are copied first and compared as
    // well.
    const std::vector<double> before = plugin.Values();
    for (const std::string_view json : test::kOutsideProtocol) plugin.OnPageMessage(std::string(json));
    EXPECT_THAT(plugin.log, IsEmpty());
    EXPECT_EQ(plugin.Values(), before);
    EXPECT_EQ(plugin.midiMsgsFromEditor_.Count(), 0u);
}

TEST(PageMessages, EveryMessageInsideTheProtocolMakesExactlyOneCall) {
    ProtocolPlugin plugin;
    std::size_t calls = 0;
    for (const test::InsideCase& c : test::kInsideProtocol) {
        // A MIDI message leaves no log line. The growth of the queue is counted as its call
        // instead, and the two counts together must equal the number of messages sent.
        const std::size_t queued = plugin.midiMsgsFromEditor_.Count();
        plugin.OnPageMessage(std::string(c.json));
        calls += plugin.midiMsgsFromEditor_.Count() - queued;
    }
    EXPECT_EQ(plugin.log.size() + calls, std::size(test::kInsideProtocol));
}

TEST(EditorKeys, OnlyTheSpaceBarIsHandledOnTheWayDownEveryKeyOnTheWayUp) {
    ProtocolPlugin plugin;
    // 31 and 33 sit directly on either side of the space bar's 32, so a comparison that is off by
    // one or written as a range fails here.
    for (const int vk : {0, 8, 13, 31, 33, 52, 65, 123}) {
        KeyPress key;
        key.vk = vk;
        // The qualified name calls the delegate's own version directly, without virtual dispatch,
        // so an override in the test plug-in cannot answer in its place.
        EXPECT_FALSE(plugin.WebViewEditorDelegate::HandleEditorKeyDown(key)) << vk;
        EXPECT_TRUE(plugin.WebViewEditorDelegate::HandleEditorKeyUp(key)) << vk;
    }
    KeyPress space;
    space.vk = 32;
    EXPECT_TRUE(plugin.WebViewEditorDelegate::HandleEditorKeyDown(space));
    EXPECT_TRUE(plugin.WebViewEditorDelegate::HandleEditorKeyUp(space));
}

TEST(EditorWindow, AResizeMovesTheBrowserAndAsksTheHostNothing) {
    ProtocolPlugin plugin;
    plugin.OnEditorWindowResized(800, 600);
    // Both dimensions come back one larger than the window size passed in: 800 by 600 gives 801
    // and 601.
    EXPECT_EQ(plugin.Browser().Bounds(), (BrowserBounds{0, 0, 801, 601}));
    EXPECT_THAT(plugin.log, IsEmpty());
}

TEST(EditorWindow, AReadyBrowserRunsTheStartupCallbackWhenThereIsOne) {
    ProtocolPlugin plugin;
    plugin.OnBrowserReady();  // none set: nothing happens
    int runs = 0;
    // The callback holds a reference to the counter, which therefore has to be declared before it
    // and stay alive while it can run.
    plugin.SetEditorStartupCallback([&] { ++runs; });
    plugin.OnBrowserReady();
    plugin.OnBrowserReady();
    // Two ready browsers give two runs: the callback stays set after its first use. The earlier
    // call, made before it was set, is not caught up on later.
    EXPECT_EQ(runs, 2);
}

TEST(EditorWindow, ScriptsWithoutABrowserAreDroppedQuietly) {
    ProtocolPlugin plugin;
    const uint8_t bytes[] = {1, 2, 3};
    plugin.SendDataToEditor(3, 3, bytes);
    plugin.SendParameterValueToEditor(0, 50.0, false);
    plugin.SendParameterValueToEditor(9, 50.0, false);  // no such parameter
    plugin.SendControlMessageToEditor(1, 2, 3, bytes);
    plugin.SendControlValueToEditor(1, 0.5);
    plugin.SendMidiToEditor(MidiMessage{});
    plugin.OnPageLoaded();
    EXPECT_THAT(plugin.log, IsEmpty()) << "nothing falls back to the message handler";
    EXPECT_EQ(plugin.WindowHandle(), nullptr);
    // The script limit has an answer even while no browser exists.
    EXPECT_EQ(plugin.MaxScriptLength(), 8192);
}

}  // namespace
}  // namespace cranzel
