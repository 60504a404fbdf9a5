// What the page sees and sends: the page scheme with ES modules and fetch, the
// injected scripts, messages, script results, and the window it is painted in.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <nlohmann/json.hpp>

#include "browser_fixture.h"
#include "webview/json_limits.h"

namespace cranzel::test {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class Page : public StandardPageTest {};

TEST_F(Page, LoadsModulesAndFetchesJsonFromThePageFolder) {
    const std::optional<std::string> boot = WaitForMessage("\"boot\"");
    ASSERT_TRUE(boot);
    EXPECT_EQ(view->Count("message"), 1);
    const json message = json::parse(*boot, nullptr, false);
    EXPECT_EQ(message.value("answer", 0), 42);
    EXPECT_EQ(message.value("value", ""), "from json");
    EXPECT_EQ(message.value("type", ""), "application/json");
    EXPECT_EQ(view->Texts("navigation").front(), "cranzel://cranzel.example/index.html");
    EXPECT_EQ(Evaluate("location.href"), "\"cranzel://cranzel.example/index.html\"");
    EXPECT_EQ(Evaluate("window.isSecureContext"), "true");
}

TEST_F(Page, PostedValuesArriveAsTheirJsonText) {
    struct Case {
        const char* posted;
        const char* json;
    };
    for (const Case& c :
         {Case{"{msg: 'SPVFUI', paramIdx: 3, value: 0.8}", R"({"msg":"SPVFUI","paramIdx":3,"value":0.8})"},
          Case{"'plain text'", R"("plain text")"}, Case{"[1, 'two', null, true]", R"([1,"two",null,true])"},
          Case{"12.5", "12.5"}}) {
        view->events.clear();
        Evaluate(std::string("IPlugSendMsg(") + c.posted + "); 0");
        ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 1; })) << c.posted;
        EXPECT_EQ(view->Texts("message").front(), c.json) << c.posted;
    }
}

TEST_F(Page, ScriptResultsReachTheCompletionAsJson) {
    struct Case {
        const char* script;
        const char* result;
    };
    for (const Case& c : {Case{"1 + 2", "3"}, Case{"'a' + 'b'", R"("ab")"}, Case{"undefined", "null"},
                          Case{"document.getElementById('out').textContent", R"("page")"},
                          Case{"({x: [1, 2], a: 'b', m: {z: 1, y: 2}})", R"({"x":[1,2],"a":"b","m":{"z":1,"y":2}})"}}) {
        const std::optional<std::string> result = Evaluate(c.script);
        ASSERT_TRUE(result) << c.script;
        // Equal as JSON: members of objects inside a result may come in another order.
        EXPECT_EQ(json::parse(*result, nullptr, false), json::parse(c.result)) << c.script << " gave " << *result;
    }
}

TEST_F(Page, TextsLargerThanTheSocketTakesAtOnceArriveWhole) {
    // Far more than a socket buffer, within the bound of one line of the channel.
    const std::size_t size = std::size_t{400} << 10;
    EXPECT_EQ(Evaluate("'" + std::string(size, 'x') + "'.length"), std::to_string(size));
    // The longest page message there may be (the string's text with its two quotes),
    // sent in a loop so that the socket's buffer overflows.
    const std::size_t longest = kMaxPageMessageBytes - 2;
    view->events.clear();
    Evaluate("for (let i = 0; i < 8; ++i) IPlugSendMsg('y'.repeat(" + std::to_string(longest) + ")); 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 8; }));
    for (const std::string& text : view->Texts("message")) EXPECT_EQ(text, "\"" + std::string(longest, 'y') + "\"");
}

TEST_F(Page, AMessageOverTheBoundIsDroppedAndTheNextArrives) {
    view->events.clear();
    Evaluate("IPlugSendMsg('y'.repeat(" + std::to_string(kMaxPageMessageBytes - 1) +
             "));"
             " IPlugSendMsg('\u00e9'.repeat(" +
             std::to_string(kMaxPageMessageBytes / 2) +
             "));"
             " IPlugSendMsg({after: 1}); 0");
    ASSERT_TRUE(WaitForMessage("after"));
    // The second counts as a string of the bound's length in the page, but its UTF-8 is longer.
    EXPECT_EQ(view->Texts("message"), std::vector<std::string>{R"({"after":1})"});
}

// A plug-in that stops reading for a while (its host is busy) costs the page's
// oldest messages, never the newest, their order, or the editor: the helper lets
// the oldest go once more wait than it keeps.
TEST_F(Page, APlugInThatFallsBehindLosesTheOldestMessagesOnly) {
    const int helper = view->Browser().HelperProcessId();
    view->events.clear();
    // Each from a task of its own, as a page posts them over time: far more than the
    // socket and the helper hold together.
    view->RunScript("const pad = 'x'.repeat(" + std::to_string(kMaxPageMessageBytes - 100) +
                        ");"
                        "for (let i = 0; i < 200; ++i) setTimeout(() => IPlugSendMsg({i, pad}), 0); 0",
                    {});
    std::this_thread::sleep_for(3s);  // nobody reads the socket meanwhile
    ASSERT_TRUE(WaitForMessage("\"i\":199"));
    std::vector<int> received;
    for (const std::string& text : view->Texts("message")) received.push_back(json::parse(text).value("i", -1));
    EXPECT_LT(received.size(), 200u);
    EXPECT_EQ(received.front(), 0) << "what the socket took before the plug-in stopped still arrives";
    EXPECT_TRUE(std::is_sorted(received.begin(), received.end()));
    EXPECT_EQ(std::adjacent_find(received.begin(), received.end()), received.end());
    EXPECT_EQ(view->Browser().HelperProcessId(), helper);
    EXPECT_EQ(Evaluate("'still here'"), "\"still here\"");
}

// A message is the whole text the page posted or nothing: text with a NUL inside,
// raw (which JSON text never holds) or escaped, is refused, not cut at the NUL.
TEST_F(Page, AMessageWithANulInsideIsRefusedWhole) {
    const auto post = [](const std::string& text) {
        return "document.dispatchEvent(new CustomEvent('cranzel-post-message', {detail: " + text + "}));";
    };
    view->events.clear();
    Evaluate(post("'{\"msg\":\"cut\"}\\0garbage'") + post("'\\0'") + post("'{\"msg\":\"whole\"}'") +
             "IPlugSendMsg('nul \\0 escaped'); IPlugSendMsg({text: 'a\\\\u0000'}); IPlugSendMsg({after: 1}); 0");
    ASSERT_TRUE(WaitForMessage("after"));
    // The last but one holds a backslash and the letters u0000, no NUL.
    EXPECT_EQ(view->Texts("message"),
              (std::vector<std::string>{R"({"msg":"whole"})", R"({"text":"a\\u0000"})", R"({"after":1})"}));
}

TEST_F(Page, AScriptThatThrowsNeverCallsItsCompletion) {
    bool called = false;
    view->RunScript("throw new Error('no')", [&](const std::string&) { called = true; });
    // Scripts run in order: once the next one answers, the first has finished.
    EXPECT_EQ(Evaluate("'after'"), "\"after\"");
    EXPECT_FALSE(called);
}

TEST_F(Page, KeysOutsideTextFieldsAreForwardedAndInsideThemNot) {
    view->events.clear();
    Evaluate(
        "document.activeElement.blur();"
        "document.body.dispatchEvent(new KeyboardEvent('keydown', {key: 'a', keyCode: 65, bubbles: true}));"
        "document.body.dispatchEvent(new KeyboardEvent('keyup', {key: 'a', keyCode: 65, bubbles: true})); 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 2; }));
    const std::vector<std::string> keys = view->Texts("message");
    const json down = json::parse(keys[0], nullptr, false);
    const json up = json::parse(keys[1], nullptr, false);
    EXPECT_EQ(down.value("msg", ""), "SKPFUI");
    EXPECT_EQ(down.value("keyCode", 0), 65);
    EXPECT_EQ(down.value("utf8", ""), "a");
    EXPECT_EQ(down.value("isUp", true), false);
    EXPECT_EQ(up.value("isUp", false), true);

    view->events.clear();
    Evaluate(
        "const field = document.getElementById('field'); field.focus();"
        "field.dispatchEvent(new KeyboardEvent('keydown', {key: 'b', keyCode: 66, bubbles: true}));"
        "field.dispatchEvent(new KeyboardEvent('keyup', {key: 'b', keyCode: 66, bubbles: true}));"
        "IPlugSendMsg('sentinel'); 0");
    ASSERT_TRUE(WaitForMessage("sentinel"));
    EXPECT_EQ(view->Texts("message"), std::vector<std::string>{"\"sentinel\""});
}

TEST_F(Page, ServesOnlyFilesInsideThePageFolder) {
    std::ofstream(scratch / "secret.txt") << "secret";
    std::filesystem::create_symlink(scratch / "secret.txt", folder / "out.txt");
    std::filesystem::create_symlink(folder / "data.json", folder / "in.json");
    struct Case {
        const char* path;
        int status;
    };
    for (const Case& c :
         {Case{"data.json", 200}, Case{"in.json", 200}, Case{"lib/answer.mjs", 200}, Case{"..%2fsecret.txt", 403},
          Case{"lib/..%2f..%2fsecret.txt", 403}, Case{"out.txt", 403}, Case{"missing.txt", 404}, Case{"lib", 404}}) {
        view->events.clear();
        Evaluate(std::string("fetch('") + c.path + "').then(r => IPlugSendMsg({status: r.status})); 0");
        ASSERT_TRUE(WaitFor([&] { return view->Count("message") == 1; })) << c.path;
        EXPECT_EQ(view->Texts("message").front(), "{\"status\":" + std::to_string(c.status) + "}") << c.path;
    }
}

TEST_F(Page, WithoutBoundsFillsTheHostWindowAndFollowsItsSize) {
    auto childIs = [&](int width, int height) {
        const auto children = parent->Children();
        return children.size() == 1 && children[0].width == width && children[0].height == height;
    };
    ASSERT_TRUE(WaitFor([&] { return childIs(1024, 627); }));
    parent->Resize(800, 500);
    EXPECT_TRUE(WaitFor([&] { return childIs(800, 500); }));
}

TEST_F(Page, HtmlTextIsShownAndLoads) {
    view->events.clear();
    view->NavigateToHtml("<body><script>IPlugSendMsg({msg: 'html'})</script></body>");
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1; }));
    EXPECT_TRUE(WaitForMessage("\"html\""));
}

}  // namespace
}  // namespace cranzel::test
