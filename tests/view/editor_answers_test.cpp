// The plug-in class's answers to its editor: the startup step it installs, the scope
// request, and the browser's questions and reports about downloads.

#include <gtest/gtest.h>

#include <string>

#include "editor/editor_bootstrap.h"
#include "effect/scope_feed.h"
#include "view_fixtures.h"

namespace cranzel::test {
namespace {

TEST(EditorAnswers, TheStartupStepSizesTheBrowserToTheEditor) {
    auto plug = EditorRecordingCranzel::Make();
    plug->OnBrowserReady();
    // The browser is expected at the origin, filling 1025 by 628.
    EXPECT_EQ(plug->Browser().Bounds(), (BrowserBounds{0, 0, 1025, 628}));
}

TEST(EditorAnswers, OnlyTheScopeRequestIsAnswered) {
    auto plug = EditorRecordingCranzel::Make();
    // A refused tag must return false and also send nothing, which the check after the loop covers
    // for all five.
    for (int tag : {0, 2, 3, -1, 1000}) EXPECT_FALSE(plug->HandleEditorMessage(tag, -1, 0, nullptr)) << tag;
    EXPECT_TRUE(plug->sent.empty());

    // The control tag 7 and these three bytes carry no meaning for the request; the answer must be
    // the same snapshot regardless.
    const uint8_t ignored[] = {1, 2, 3};
    ASSERT_TRUE(plug->HandleEditorMessage(kMsgTagScopeRequest, 7, 3, ignored));
    ASSERT_EQ(plug->sent.size(), 1u);
    EXPECT_EQ(plug->sent[0].msgTag, kMsgTagScopeData);
    // The whole message is compared, so both its length and its content are fixed.
    EXPECT_EQ(plug->sent[0].bytes, std::vector<uint8_t>(kScopeSnapshotBytes, 0)) << "no audio yet: zeros and peak 0";
}

TEST(EditorAnswers, DownloadsOfEveryTypeButHtmlAreSavedWhereProposed) {
    auto plug = EditorRecordingCranzel::Make();
    struct Case {
        const char* type;
        bool allowed;
    };
    // Only the exact text is refused: another case, a trailing space, a shortened name and an
    // empty type all pass, which pins the comparison as byte for byte.
    for (const Case& c :
         {Case{"text/html", false}, Case{"Text/HTML", true}, Case{"text/html ", true}, Case{"text/htm", true},
          Case{"application/zip", true}, Case{"image/png", true}, Case{"", true}})
        EXPECT_EQ(plug->AllowDownloadOfType(c.type), c.allowed) << '"' << c.type << '"';

    // Filled beforehand so that the test notices a handler that leaves the string alone or appends
    // to it.
    std::string chosen = "left over";
    plug->ChooseDownloadPath("/home/ana/Downloads/settings (1).json", chosen);
    EXPECT_EQ(chosen, "/home/ana/Downloads/settings (1).json");
}

TEST(EditorAnswers, DownloadResultsReachThePageUnderTagThree) {
    auto plug = EditorRecordingCranzel::Make();
    // The two escaped bytes are one accented letter in UTF-8; comparing the sent bytes with the
    // path shows that it is neither converted nor cut.
    const std::string path = "/home/ana/Downloads/caf\xc3\xa9.json";
    plug->OnDownloadFinished(path);
    plug->OnDownloadFailed("/home/ana/Downloads/lost.json");
    // One message for each report, in the order of the calls, so index 0 is the success and index
    // 1 the failure.
    ASSERT_EQ(plug->sent.size(), 2u);
    EXPECT_EQ(plug->sent[0].msgTag, kMsgTagDownloadResult);
    EXPECT_EQ(std::string(plug->sent[0].bytes.begin(), plug->sent[0].bytes.end()), path);
    EXPECT_EQ(plug->sent[1].msgTag, kMsgTagDownloadResult);
    // Both results share a tag, so the page can tell them apart only by whether there are bytes.
    EXPECT_TRUE(plug->sent[1].bytes.empty()) << "a failure carries no path";
}

}  // namespace
}  // namespace cranzel::test
