// Downloads: the owner decides the type and the place; the place it is offered is a
// new file in the user's Downloads folder, so nothing there is replaced; progress,
// completion and interruption reach it once each, and nothing after a download ended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;
using WebView2Download = WinBrowserTest;

// The three states the tests raise: completed and interrupted end a download, in progress does
// not.
constexpr auto kCompleted = COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
constexpr auto kInterrupted = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
constexpr auto kInProgress = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;

// Goes through u8string so that the bytes are read as UTF-8. On Windows a path made from a plain
// narrow string is read in the active code page, and a name such as "preset \xE6\x9D\xB1.json"
// would then point to another file.
fs::path Utf8Path(std::string_view text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Binary mode keeps line endings as they are on disk. A file that cannot be opened gives an empty
// string, so comparing with the expected text fails for a missing file too.
std::string FileText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST_F(WebView2Download, AnAllowedDownloadIsSavedWhereTheOwnerChoseAndReportedToItsEnd) {
    // The answer differs from the proposal and adds two non-ASCII characters, so the checks below
    // also cover the path's conversion from UTF-8 and back.
    view->downloadPath = [](const std::string& proposed) { return proposed + ".\xC3\xA9\xE6\x9D\xB1"; };
    ASSERT_TRUE(OpenAndWaitReady());
    // Drops the calls made while opening, because the list below is compared as a whole, order
    // included.
    fake->ClearCalls();
    const fake_webview2::DownloadResult started =
        fake->RaiseDownloadStarting(L"application/zip", L"C:\\Users\\Jos\u00e9\\Downloads\\preset.zip");
    EXPECT_TRUE(started.delivered);
    EXPECT_TRUE(started.handled);
    EXPECT_FALSE(started.cancelled);
    // Only the file name of the browser's path survives: its folder is replaced by the fixture's
    // downloads folder.
    const std::string proposed = downloadsUtf8 + "\\preset.zip";
    const std::string chosen = proposed + ".\xC3\xA9\xE6\x9D\xB1";
    EXPECT_EQ(started.resultPath, chosen);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{
                                 "DownloadArgs.put_Handled(1)",
                                 "DownloadArgs.put_ResultFilePath(" + chosen + ")",
                                 "Download.add_BytesReceivedChanged",
                                 "Download.add_StateChanged",
                             }));
    EXPECT_EQ(view->Texts("downloadType"), (std::vector<std::string>{"application/zip"}));
    EXPECT_EQ(view->Texts("downloadPath"), (std::vector<std::string>{proposed}));
    EXPECT_TRUE(fs::is_empty(downloads)) << "the file made for the proposal goes when the owner chooses another";

    EXPECT_TRUE(fake->RaiseBytesReceived(started.id, 100, 1000));
    EXPECT_TRUE(fake->RaiseBytesReceived(started.id, 1000, 1000));
    // A state change that is not an end must reach the handler without producing a "finished"
    // event or ending the subscriptions.
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kInProgress));
    EXPECT_EQ(view->Count("finished"), 0);
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kCompleted));
    // Completion removes both handlers, which is why the next raise finds nobody to deliver to and
    // returns false.
    EXPECT_EQ(fake->Subscribers("BytesReceivedChanged"), 0);
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
    EXPECT_FALSE(fake->RaiseBytesReceived(started.id, 1000, 1000));

    std::vector<std::string> kinds;
    for (const WebViewEvent& event : view->events) kinds.push_back(event.kind);
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"ready", "downloadType", "downloadPath", "progress", "progress", "finished"}));
    // Index 3 is the first "progress" event, after "ready", "downloadType" and "downloadPath".
    EXPECT_EQ(view->events[3].received, 100);
    EXPECT_EQ(view->events[3].total, 1000);
    EXPECT_EQ(view->Texts("finished"), (std::vector<std::string>{chosen}));
}

// The owner keeps the proposal (as the plug-in does): the download goes into the file
// made for it, under a plain visible name that replaces nothing.
TEST_F(WebView2Download, TheProposalIsANewFileWithAPlainNameInTheDownloadsFolder) {
    struct Case {
        const wchar_t* proposedByBrowser;
        const char* saved;
    };
    // Takes the plain name and the first numbered one, so the first case below has to count on to
    // "scope (2).png". Each temporary stream closes at the end of its statement, so the text is on
    // disk before the browser opens.
    std::ofstream(downloads / "scope.png") << "earlier";
    std::ofstream(downloads / "scope (1).png") << "earlier too";
    ASSERT_TRUE(OpenAndWaitReady());
    // The order matters, since the cases share one folder and each saved file stays. "scope
    // (2).png" from the first case pushes the second to "scope (3).png", and ".." takes
    // "download", leaving "download (1)" for the empty path. A leading dot is dropped, and Windows
    // device names get an underscore whatever their case or extension.
    for (const Case& c : {
             Case{L"C:\\Users\\Jos\u00e9\\Downloads\\scope.png", "scope (2).png"},
             Case{L"C:\\Users\\x\\Downloads\\scope.png", "scope (3).png"},
             Case{L"C:\\Users\\x\\Downloads\\.bashrc", "bashrc"},
             Case{L"C:\\d\\CON.txt", "_CON.txt"},
             Case{L"C:\\d\\nul", "_nul"},
             Case{L"C:\\d\\Com1.tar.gz", "_Com1.tar.gz"},
             Case{L"C:\\d\\..", "download"},
             Case{L"C:\\d\\preset \u6771.json", "preset \xE6\x9D\xB1.json"},
             Case{L"", "download (1)"},
         }) {
        const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"image/png", c.proposedByBrowser);
        const std::string path = downloadsUtf8 + "\\" + c.saved;
        EXPECT_FALSE(started.cancelled) << c.saved;
        EXPECT_EQ(started.resultPath, path);
        // Events pile up over the cases, so the last one belongs to this download.
        EXPECT_EQ(view->Texts("downloadPath").back(), path);
        EXPECT_TRUE(fs::exists(downloads / Utf8Path(c.saved))) << c.saved;
        EXPECT_TRUE(fake->RaiseDownloadState(started.id, kCompleted));
        EXPECT_EQ(view->Texts("finished").back(), path);
    }
    // Compares contents, since a replaced file would still exist under the same name.
    EXPECT_EQ(FileText(downloads / "scope.png"), "earlier");
    EXPECT_EQ(FileText(downloads / "scope (1).png"), "earlier too");
}

TEST_F(WebView2Download, AnInterruptedDownloadIsReportedAsFailedOnceAndItsEmptyFileGoes) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"image/png", L"C:\\d\\scope.png");
    // The file is there from the start of the download, before any bytes arrive, which reserves
    // the name.
    EXPECT_TRUE(fs::exists(downloads / "scope.png"));
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kInterrupted));
    // The first interruption already ended the subscriptions, so the second is not delivered and
    // "failed" holds a single entry.
    EXPECT_FALSE(fake->RaiseDownloadState(started.id, kInterrupted));
    EXPECT_EQ(view->Texts("failed"), (std::vector<std::string>{downloadsUtf8 + "\\scope.png"}));
    EXPECT_EQ(view->Count("finished"), 0);
    EXPECT_FALSE(fs::exists(downloads / "scope.png"));
}

TEST_F(WebView2Download, ARefusedTypeIsCancelledWithoutAPathOrSubscriptionsAndReportedAsFailed) {
    view->allowDownload = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"text/html", L"C:\\d\\page.html");
    EXPECT_TRUE(started.cancelled);
    EXPECT_TRUE(started.handled);
    // The exact list shows that no result path was set and no handler was added before the cancel.
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{"DownloadArgs.put_Handled(1)", "DownloadArgs.put_Cancel(1)"}));
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
    EXPECT_EQ(fake->Subscribers("BytesReceivedChanged"), 0);
    EXPECT_EQ(view->Count("downloadPath"), 0);
    // One event with an empty path: the failure is reported although no place was ever chosen.
    EXPECT_EQ(view->Texts("failed"), (std::vector<std::string>{""}));
    EXPECT_TRUE(fs::is_empty(downloads));
}

// Where no file can be made for the proposal, keeping it could replace a file:
// the download is cancelled. A place of the owner's own choosing is the owner's.
TEST_F(WebView2Download, WithoutAUsableDownloadsFolderOnlyAPlaceTheOwnerChoseIsUsed) {
    // The folder is kept as a path and as UTF-8 text, so both must change together. The test never
    // creates "missing".
    downloads /= "missing";
    downloadsUtf8 += "\\missing";
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult kept = fake->RaiseDownloadStarting(L"image/png", L"C:\\d\\scope.png");
    EXPECT_TRUE(kept.cancelled);
    EXPECT_EQ(view->Texts("failed"), (std::vector<std::string>{""}));
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);

    // Replaces the owner's answer in the browser already open. The test makes no such folder, and
    // the path is still passed on as given.
    view->downloadPath = [](const std::string&) { return std::string("D:\\mine\\scope.png"); };
    const fake_webview2::DownloadResult chosen = fake->RaiseDownloadStarting(L"image/png", L"C:\\d\\scope.png");
    EXPECT_FALSE(chosen.cancelled);
    EXPECT_EQ(chosen.resultPath, "D:\\mine\\scope.png");
}

TEST_F(WebView2Download, APathThatIsNotAFullPathLeavesTheProposal) {
    ASSERT_TRUE(OpenAndWaitReady());
    // In order: empty, a bare name, a relative path, a path relative to the current folder of
    // drive C, one without a drive, and invalid UTF-8 (\xC3 needs a continuation byte, which "("
    // is not).
    for (const char* answer : {"", "scope.png", "..\\scope.png", "C:scope.png", "\\scope.png", "\xC3("}) {
        view->downloadPath = [answer](const std::string&) { return std::string(answer); };
        const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"image/png", L"C:\\d\\scope.png");
        EXPECT_FALSE(started.cancelled) << answer;
        EXPECT_EQ(started.resultPath, view->Texts("downloadPath").back()) << answer;
        // Checks only the start of the path, because these downloads are never ended and later
        // rounds may get a numbered name.
        EXPECT_EQ(started.resultPath.rfind(downloadsUtf8 + "\\scope", 0), 0u) << answer;
    }
}

TEST_F(WebView2Download, TwoDownloadsAtOnceAreEachReportedToTheirOwnEnd) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult first = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\a.zip");
    const fake_webview2::DownloadResult second = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\b.zip");
    // Ends the first download while the second is still running: the second's progress and
    // completion must still arrive, each under its own path.
    EXPECT_TRUE(fake->RaiseDownloadState(first.id, kCompleted));
    EXPECT_TRUE(fake->RaiseBytesReceived(second.id, 5, 10));
    EXPECT_TRUE(fake->RaiseDownloadState(second.id, kCompleted));
    EXPECT_EQ(view->Texts("finished"),
              (std::vector<std::string>{downloadsUtf8 + "\\a.zip", downloadsUtf8 + "\\b.zip"}));
    EXPECT_EQ(view->Count("progress"), 1);
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
}

TEST_F(WebView2Download, ClosingTheBrowserEndsTheDownloadsSubscriptionsAndItsEmptyFile) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\a.zip");
    EXPECT_TRUE(fs::exists(downloads / "a.zip"));
    // Closes in mid-download, with no end state raised before it.
    view->CloseBrowser();
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
    EXPECT_FALSE(fake->RaiseDownloadState(started.id, kCompleted));
    EXPECT_EQ(view->Count("finished"), 0);
    // Unlike a completed download's file, this one never received its content and must not stay
    // behind.
    EXPECT_FALSE(fs::exists(downloads / "a.zip"));
}

}  // namespace
}  // namespace cranzel::test
