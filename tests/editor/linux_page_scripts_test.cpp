// What the page receives, read back from the browser channel: the description and
// every value after a load, the exact scripts of each sending operation, the scope's
// answer to its request, and nothing while no browser exists.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "editor/base64.h"
#include "editor/param_description.h"
#include "effect/cranzel_dsp.h"
#include "effect/scope_feed.h"
#include "linux_fake_browser.h"

namespace cranzel::test {
namespace {

using ::testing::ElementsAre;
using PageScripts = FakeBrowserTest;

// The Base64 text inside a "SAMFD(tag, n, '...')" script.
std::string PayloadText(const std::string& script) {
    // The Base64 alphabet has no apostrophe, so the first and last apostrophes in the script are
    // the ones around the payload.
    const auto open = script.find('\'');
    const auto close = script.rfind('\'');
    // No apostrophe gives npos and a single one gives open equal to close; both yield an empty
    // text. An empty payload, '', passes the test and gives a substring of length 0.
    if (open == std::string::npos || close <= open) return {};
    return script.substr(open + 1, close - open - 1);
}

TEST_F(PageScripts, OpeningReturnsTheParentAndTheReadyBrowserRunsTheStartup) {
    int startups = 0;
    // The counter lives on the test's stack and is captured by reference. It must read 1 as soon
    // as the first opening returns, with no wait in between.
    plugin->SetEditorStartupCallback([&] { ++startups; });
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(plugin->WindowHandle(), parentWindow);
    EXPECT_EQ(startups, 1);
    plugin->CloseEditorWindow();
    EXPECT_FALSE(plugin->Browser().BrowserExists());
    EXPECT_EQ(plugin->WindowHandle(), parentWindow) << "kept after closing";
    ASSERT_TRUE(OpenEditor());
    EXPECT_EQ(startups, 2) << "every opening starts the page afresh";
}

TEST_F(PageScripts, ALoadedPageGetsTheDescriptionThenEveryValueInOrder) {
    ASSERT_TRUE(OpenEditor());
    plugin->OnPageLoaded();
    // Six scripts are one description plus five parameter values. Waiting for the full count first
    // keeps the indexing below within bounds.
    ASSERT_TRUE(WaitForScripts(6));
    const std::vector<std::string> scripts = Scripts();
    const std::string description = ParamDescriptionJson(*plugin);
    // The second argument is the Base64 length plus one, not the number of raw bytes: three bytes
    // encode to four characters and are announced as 5.
    EXPECT_EQ(scripts[0], "SAMFD(-1, " + std::to_string(Base64EncodedLength(description.size()) + 1) + ", '" +
                              Base64Encode({reinterpret_cast<const uint8_t*>(description.data()), description.size()}) +
                              "')");
    const auto decoded = Base64Decode(PayloadText(scripts[0]));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(std::string(decoded->begin(), decoded->end()), description);
    EXPECT_THAT(std::vector<std::string>(scripts.begin() + 1, scripts.end()),
                ElementsAre("SPVFD(0, 0.500000)", "SPVFD(1, 0.500000)", "SPVFD(2, 0.000000)", "SPVFD(3, 0.500000)",
                            "SPVFD(4, 1.000000)"));
}

TEST_F(PageScripts, AReloadSendsTheCurrentValues) {
    ASSERT_TRUE(OpenEditor());
    // This change comes from the page and the next from the plug-in's side, so the reload has to
    // report both. Script 0 is the description, which puts parameter n at index n + 1; 12.5 in a
    // range of 0 to 100 is sent as 0.125.
    plugin->OnPageMessage(R"({"msg":"SPVFUI","paramIdx":3,"value":0.8})");
    plugin->GetParam(1)->SetValue(12.5);
    plugin->OnPageLoaded();
    ASSERT_TRUE(WaitForScripts(6));
    const std::vector<std::string> scripts = Scripts();
    EXPECT_EQ(scripts[2], "SPVFD(1, 0.125000)");
    EXPECT_EQ(scripts[4], "SPVFD(3, 0.800000)");
}

TEST_F(PageScripts, EachSendingOperationRunsItsScript) {
    ASSERT_TRUE(OpenEditor());
    const uint8_t abc[] = {'a', 'b', 'c'};
    plugin->SendDataToEditor(3, 3, abc);
    // Two bytes pad to four Base64 characters, so the announced length is 5, as for three bytes.
    // The empty message below announces 0 rather than 1.
    plugin->SendDataToEditor(3, 2, abc);
    plugin->SendDataToEditor(3, 0, nullptr);
    plugin->SendParameterValueToEditor(4, 1.0, true);
    plugin->SendParameterValueToEditor(0, 50.0, false);  // plain: normalized by parameter 0
    plugin->SendParameterValueToEditor(2, 25.0, false);
    plugin->SendControlValueToEditor(5, 0.75);
    // This script carries the raw size, 3, where the SAMFD script for the same bytes carries 5.
    plugin->SendControlMessageToEditor(7, 1, 3, abc);
    // The offset, 12, does not appear in the script; 0xB0 is written in decimal as 176.
    plugin->SendMidiToEditor(MidiMessage{12, 0xB0, 7, 127});
    ASSERT_TRUE(WaitForScripts(9));
    EXPECT_THAT(Scripts(), ElementsAre("SAMFD(3, 5, 'YWJj')", "SAMFD(3, 5, 'YWI=')", "SAMFD(3, 0, '')",
                                       "SPVFD(4, 1.000000)", "SPVFD(0, 0.500000)", "SPVFD(2, 0.250000)",
                                       "SCVFD(5, 0.750000)", "SCMFD(7, 1, 3, 'YWJj')", "SMMFD(176, 7, 127)"));
    EXPECT_TRUE(plugin->log.empty()) << "nothing falls back to the message handler";
}

TEST_F(PageScripts, AnOversizedPayloadArrivesCutAtTheLimit) {
    ASSERT_TRUE(OpenEditor());
    // 7000 bytes encode to 2334 groups of four, 9336 characters, so 9337 is announced. The script
    // itself stops at 8192 characters, and the announced length still describes the uncut payload.
    const std::vector<uint8_t> big(7000, 0x11);
    plugin->SendDataToEditor(3, static_cast<int>(big.size()), big.data());
    ASSERT_TRUE(WaitForScripts(1));
    const std::string script = Scripts()[0];
    EXPECT_EQ(script.size(), 8192u);
    EXPECT_EQ(script.rfind("SAMFD(3, 9337, '", 0), 0u);
}

TEST_F(PageScripts, NothingIsSentWhileNoBrowserExists) {
    plugin->SendParameterValueToEditor(0, 0.1, true);  // before the first opening
    ASSERT_TRUE(OpenEditor());
    plugin->SendParameterValueToEditor(0, 0.2, true);
    ASSERT_TRUE(WaitForScripts(1));
    plugin->CloseEditorWindow();
    plugin->SendParameterValueToEditor(0, 0.3, true);  // closed
    // With a browser this call would add six scripts, so the final list also shows that a load
    // after closing sends nothing.
    plugin->OnPageLoaded();
    ASSERT_TRUE(OpenEditor());
    plugin->SendParameterValueToEditor(0, 0.4, true);
    // The count runs across both openings: the script from the first one is still in the list.
    ASSERT_TRUE(WaitForScripts(2));
    EXPECT_THAT(Scripts(), ElementsAre("SPVFD(0, 0.200000)", "SPVFD(0, 0.400000)"));
}

TEST_F(PageScripts, AScopeRequestIsAnsweredWithTheSnapshot) {
    CranzelDsp dsp;
    plugin->answerMessage = [&](int msgTag) { return AnswerScopeRequest(*plugin, dsp, msgTag); };
    ASSERT_TRUE(OpenEditor());
    plugin->OnPageMessage(R"({"msg":"SAMFUI","msgTag":5,"ctrlTag":-1})");  // not for the scope
    plugin->OnPageMessage(R"({"msg":"SAMFUI","msgTag":1,"ctrlTag":-1,"data":"AAAA"})");
    ASSERT_TRUE(WaitForScripts(1));
    const std::string script = Scripts().at(0);
    // The snapshot's 2052 bytes are 684 groups of three, hence 2736 characters without padding and
    // an announced length of 2737.
    EXPECT_EQ(script.rfind("SAMFD(2, 2737, '", 0), 0u);
    const std::string text = PayloadText(script);
    EXPECT_EQ(text.size(), 2736u);
    const auto bytes = Base64Decode(text);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, std::vector<uint8_t>(2052, 0)) << "no audio yet: silence and no peak";
    // The message with tag 5 went first, so an answer to it would have shown up as an additional
    // script.
    EXPECT_EQ(Scripts().size(), 1u);
}

}  // namespace
}  // namespace cranzel::test
