// Downloads: the owner decides the type and the place; progress, completion and
// interruption reach it once each, and nothing after a download has ended.

#include <gtest/gtest.h>

#include "win_browser_fixture.h"

namespace cranzel::test {
namespace {

using WebView2Download = WinBrowserTest;

constexpr auto kCompleted = COREWEBVIEW2_DOWNLOAD_STATE_COMPLETED;
constexpr auto kInterrupted = COREWEBVIEW2_DOWNLOAD_STATE_INTERRUPTED;
constexpr auto kInProgress = COREWEBVIEW2_DOWNLOAD_STATE_IN_PROGRESS;

TEST_F(WebView2Download, AnAllowedDownloadIsSavedWhereTheOwnerChoseAndReportedToItsEnd) {
    view->downloadPath = [](const std::string& proposed) { return proposed + ".\xC3\xA9\xE6\x9D\xB1"; };
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    const fake_webview2::DownloadResult started =
        fake->RaiseDownloadStarting(L"application/zip", L"C:\\Users\\Jos\u00e9\\Downloads\\preset.zip");
    EXPECT_TRUE(started.delivered);
    EXPECT_TRUE(started.handled);
    EXPECT_FALSE(started.cancelled);
    const std::string chosen = "C:\\Users\\Jos\xC3\xA9\\Downloads\\preset.zip.\xC3\xA9\xE6\x9D\xB1";
    EXPECT_EQ(started.resultPath, chosen);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{
                                 "DownloadArgs.put_Handled(1)",
                                 "DownloadArgs.put_ResultFilePath(" + chosen + ")",
                                 "Download.add_BytesReceivedChanged",
                                 "Download.add_StateChanged",
                             }));
    EXPECT_EQ(view->Texts("downloadType"), (std::vector<std::string>{"application/zip"}));
    EXPECT_EQ(view->Texts("downloadPath"), (std::vector<std::string>{"C:\\Users\\Jos\xC3\xA9\\Downloads\\preset.zip"}));

    EXPECT_TRUE(fake->RaiseBytesReceived(started.id, 100, 1000));
    EXPECT_TRUE(fake->RaiseBytesReceived(started.id, 1000, 1000));
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kInProgress));
    EXPECT_EQ(view->Count("finished"), 0);
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kCompleted));
    EXPECT_EQ(fake->Subscribers("BytesReceivedChanged"), 0);
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
    EXPECT_FALSE(fake->RaiseBytesReceived(started.id, 1000, 1000));

    std::vector<std::string> kinds;
    for (const WebViewEvent& event : view->events) kinds.push_back(event.kind);
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"ready", "downloadType", "downloadPath", "progress", "progress", "finished"}));
    EXPECT_EQ(view->events[3].received, 100);
    EXPECT_EQ(view->events[3].total, 1000);
    EXPECT_EQ(view->Texts("finished"), (std::vector<std::string>{chosen}));
}

TEST_F(WebView2Download, AnInterruptedDownloadIsReportedAsFailedOnce) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"image/png", L"C:\\d\\scope.png");
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kInterrupted));
    EXPECT_FALSE(fake->RaiseDownloadState(started.id, kInterrupted));
    EXPECT_EQ(view->Texts("failed"), (std::vector<std::string>{"C:\\d\\scope.png"}));
    EXPECT_EQ(view->Count("finished"), 0);
}

TEST_F(WebView2Download, ARefusedTypeIsCancelledButStillGetsItsPathAndSubscriptions) {
    view->allowDownload = false;
    ASSERT_TRUE(OpenAndWaitReady());
    fake->ClearCalls();
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"text/html", L"C:\\d\\page.html");
    EXPECT_TRUE(started.cancelled);
    EXPECT_TRUE(started.handled);
    EXPECT_EQ(fake->Calls(), (std::vector<std::string>{
                                 "DownloadArgs.put_Handled(1)",
                                 "DownloadArgs.put_Cancel(1)",
                                 "DownloadArgs.put_ResultFilePath(C:\\d\\page.html)",
                                 "Download.add_BytesReceivedChanged",
                                 "Download.add_StateChanged",
                             }));
    EXPECT_TRUE(fake->RaiseDownloadState(started.id, kInterrupted));
    EXPECT_EQ(view->Texts("failed"), (std::vector<std::string>{"C:\\d\\page.html"}));
}

TEST_F(WebView2Download, TwoDownloadsAtOnceAreEachReportedToTheirOwnEnd) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult first = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\a.zip");
    const fake_webview2::DownloadResult second = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\b.zip");
    EXPECT_TRUE(fake->RaiseDownloadState(first.id, kCompleted));
    EXPECT_TRUE(fake->RaiseBytesReceived(second.id, 5, 10));
    EXPECT_TRUE(fake->RaiseDownloadState(second.id, kCompleted));
    EXPECT_EQ(view->Texts("finished"), (std::vector<std::string>{"C:\\d\\a.zip", "C:\\d\\b.zip"}));
    EXPECT_EQ(view->Count("progress"), 1);
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
}

TEST_F(WebView2Download, ClosingTheBrowserEndsTheDownloadsSubscriptions) {
    ASSERT_TRUE(OpenAndWaitReady());
    const fake_webview2::DownloadResult started = fake->RaiseDownloadStarting(L"application/zip", L"C:\\d\\a.zip");
    view->CloseBrowser();
    EXPECT_EQ(fake->Subscribers("StateChanged"), 0);
    EXPECT_FALSE(fake->RaiseDownloadState(started.id, kCompleted));
    EXPECT_EQ(view->Count("finished"), 0);
}

}  // namespace
}  // namespace cranzel::test
