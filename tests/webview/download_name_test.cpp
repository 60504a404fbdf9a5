// The place of a download the plug-in leaves where the browser proposes it: a plain,
// visible name in the downloads folder, in a file nobody else's can be.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "download_name.h"
#include "scratch_folder.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;
using webview::DownloadFolder;
using webview::PlainDownloadName;
using webview::ReleaseDownloadPath;
using webview::ReserveDownloadPath;

class DownloadName : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder_.Valid()); }
    ScratchFolder folder_{"cranzel-download-name"};
    const fs::path scratch = folder_.Path();
};

TEST(DownloadNames, AreThePlainVisibleLastComponent) {
    struct Case {
        const char* suggested;
        const char* name;
    };
    for (const Case& c :
         {Case{"scope.zip", "scope.zip"}, Case{"a/b/scope.zip", "scope.zip"}, Case{".bash_profile", "bash_profile"},
          Case{"..xsessionrc", "xsessionrc"}, Case{"../../.profile", "profile"}, Case{"...", "download"},
          Case{".", "download"}, Case{"..", "download"}, Case{"", "download"}, Case{"dir/", "download"},
          Case{"settings.v2.json", "settings.v2.json"}, Case{"a.", "a."}})
        EXPECT_EQ(PlainDownloadName(c.suggested), c.name) << c.suggested;
}

TEST_F(DownloadName, TheFolderIsTheXdgOneElseDownloadsInHomeCreatedWhenMissing) {
    const std::string home = (scratch / "home").string();
    fs::create_directories(home);
    // Unset, relative or the home folder itself (how the desktop marks it off): ~/Downloads.
    for (const std::string& xdg : {std::string(), std::string("Downloads"), home, home + "/"}) {
        fs::remove_all(home + "/Downloads");
        EXPECT_EQ(DownloadFolder(xdg, home), home + "/Downloads") << xdg;
        EXPECT_TRUE(fs::is_directory(home + "/Downloads")) << xdg;
    }
    const std::string xdg = (scratch / "elsewhere" / "Saved").string();
    EXPECT_EQ(DownloadFolder(xdg + "/", home + "/"), xdg);
    EXPECT_TRUE(fs::is_directory(xdg));
}

TEST_F(DownloadName, AReservedPathIsANewEmptyFileNextToWhatExists) {
    const std::string folder = scratch.string();
    std::ofstream(scratch / "scope.zip") << "earlier";
    std::ofstream(scratch / "scope (1).zip") << "earlier too";
    const std::string first = ReserveDownloadPath(folder, "scope.zip");
    EXPECT_EQ(first, folder + "/scope (2).zip");
    EXPECT_EQ(ReserveDownloadPath(folder, "scope.zip"), folder + "/scope (3).zip") << "the reservation counts";
    EXPECT_EQ(fs::file_size(first), 0u);
    std::ifstream earlier(scratch / "scope.zip");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");

    // A hidden name becomes a visible one; a link in its place is never followed.
    fs::create_symlink(scratch / "target", scratch / "profile");
    EXPECT_EQ(ReserveDownloadPath(folder, ".profile"), folder + "/profile (1)");
    EXPECT_FALSE(fs::exists(scratch / "target"));
    EXPECT_FALSE(fs::exists(scratch / ".profile"));

    // No folder to write in: nothing.
    EXPECT_EQ(ReserveDownloadPath(folder + "/missing", "scope.zip"), "");
}

TEST_F(DownloadName, OnlyAnEmptyReservationIsReleased) {
    const std::string folder = scratch.string();
    const std::string unused = ReserveDownloadPath(folder, "a.bin");
    const std::string written = ReserveDownloadPath(folder, "b.bin");
    std::ofstream(written) << "the download";
    ReleaseDownloadPath(unused);
    ReleaseDownloadPath(written);
    EXPECT_FALSE(fs::exists(unused));
    EXPECT_TRUE(fs::exists(written));
}

}  // namespace
}  // namespace cranzel::test
