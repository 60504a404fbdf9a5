// Downloads started by the page: the owner decides the type and the place, and hears
// progress and the end, finished or failed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

class Download : public StandardPageTest {
protected:
    void SetUp() override {
        StandardPageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        view->events.clear();
        target = (scratch / "saved.bin").string();
        view->downloadPath = [this](const std::string&) { return target; };
    }

    // Clicks a link that downloads `bytes` bytes of a blob of `type` as `name`.
    void StartBlobDownload(int bytes, const std::string& type, const std::string& name) {
        // In a block of its own, so that one page can start several.
        Evaluate(
            "{ const a = document.createElement('a');"
            "a.href = URL.createObjectURL(new Blob([new Uint8Array(" +
            std::to_string(bytes) + ").fill(65)], {type: '" + type +
            "'}));"
            "a.download = '" +
            name + "'; document.body.appendChild(a); a.click(); } 0");
    }

    bool WaitForEnd() {
        return WaitFor([&] { return view->Count("finished") + view->Count("failed") > 0; });
    }

    std::string target;
};

TEST_F(Download, AnAllowedDownloadIsSavedWhereTheOwnerChoseWithProgress) {
    StartBlobDownload(300000, "application/zip", "scope.zip");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(view->Texts("downloadType"), std::vector<std::string>{"application/zip"});
    const auto proposed = view->Texts("downloadPath");
    ASSERT_EQ(proposed.size(), 1u);
    EXPECT_EQ(std::filesystem::path(proposed[0]).filename(), "scope.zip");
    EXPECT_TRUE(std::filesystem::path(proposed[0]).is_absolute());

    EXPECT_EQ(view->Texts("finished"), std::vector<std::string>{target});
    EXPECT_EQ(view->Count("failed"), 0);
    EXPECT_EQ(std::filesystem::file_size(target), 300000u);

    // Questions first, then progress up to the whole, then the end; nothing after it.
    int64_t last = 0;
    bool progressSeen = false;
    for (const WebViewEvent& event : view->events) {
        if (event.kind != "progress") continue;
        progressSeen = true;
        EXPECT_GE(event.received, last);
        last = event.received;
    }
    EXPECT_TRUE(progressSeen);
    EXPECT_EQ(last, 300000);
    // The link's navigation is asked about too; the download's own events follow it.
    std::vector<std::string> kinds;
    for (const WebViewEvent& event : view->events)
        if (event.kind != "navigation" && (kinds.empty() || kinds.back() != event.kind)) kinds.push_back(event.kind);
    EXPECT_EQ(kinds, (std::vector<std::string>{"downloadType", "downloadPath", "progress", "finished"}));
}

TEST_F(Download, ARefusedTypeStillGetsItsPathAndEndsAsFailed) {
    view->allowDownload = false;
    StartBlobDownload(1000, "text/html", "page.html");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(view->Texts("downloadType"), std::vector<std::string>{"text/html"});
    EXPECT_EQ(view->Count("downloadPath"), 1);
    EXPECT_EQ(view->Texts("failed"), std::vector<std::string>{target});
    EXPECT_EQ(view->Count("finished"), 0);
    EXPECT_FALSE(std::filesystem::exists(target));
}

TEST_F(Download, ADownloadThatCannotBeWrittenEndsAsFailed) {
    target = (scratch / "no such folder" / "saved.bin").string();
    StartBlobDownload(1000, "application/octet-stream", "data.bin");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(view->Texts("failed"), std::vector<std::string>{target});
    EXPECT_EQ(view->Count("finished"), 0);
}

// Left where the browser proposes it, without a downloads folder of the desktop's: in
// ~/Downloads (made for it), under a visible name, next to what is there already.
TEST_F(Download, TheProposalIsAVisibleNewFileInDownloadsOfTheHomeFolder) {
    const std::filesystem::path home = scratch / "home";
    std::filesystem::create_directories(home);
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);  // no user-dirs.dirs there
    view->CloseBrowser();
    const bool opened = OpenStandardPage();  // the helper takes the environment at its start
    setenv("HOME", savedHome.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(opened);
    view->downloadPath = [](const std::string& proposed) { return proposed; };

    for (int round = 0; round < 2; ++round) {
        view->events.clear();
        StartBlobDownload(1000 + round, "application/octet-stream", ".bash_profile");
        ASSERT_TRUE(WaitForEnd());
    }
    const std::filesystem::path downloads = home / "Downloads";
    EXPECT_EQ(std::filesystem::file_size(downloads / "bash_profile"), 1000u);
    EXPECT_EQ(std::filesystem::file_size(downloads / "bash_profile (1)"), 1001u);
    EXPECT_EQ(view->Texts("finished"), std::vector<std::string>{(downloads / "bash_profile (1)").string()});
    EXPECT_FALSE(std::filesystem::exists(home / ".bash_profile"));
    EXPECT_FALSE(std::filesystem::exists(downloads / ".bash_profile"));

    // A refused download leaves no empty file behind.
    view->events.clear();
    view->allowDownload = false;
    StartBlobDownload(10, "text/html", "page.html");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_FALSE(std::filesystem::exists(downloads / "page.html"));
}

}  // namespace
}  // namespace cranzel::test
