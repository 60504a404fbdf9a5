// The Linux tarball's install.sh, run as a user runs it from the unpacked archive:
// the VST 3 and LV2 bundles and the CLAP folder copied where hosts look (for the user, or with --system for every
// user), and --uninstall taking them away again without leaving anything behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "linux_unpacked_package.h"
#include "scratch_folder.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;

class LinuxArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Valid());
        ASSERT_TRUE(fs::exists(TarballFile())) << TarballFile();
        fs::create_directories(unpacked_);
        fs::create_directories(home_);
        ASSERT_TRUE(UnpackTarball(unpacked_));
    }

    ChildResult Install(const std::vector<std::string>& options, const std::vector<std::string>& environment) {
        std::vector<std::string> command{(archive_ / "install.sh").string()};
        command.insert(command.end(), options.begin(), options.end());
        return RunTool(command, folder_, environment);
    }

    ScratchFolder scratch_{"cranzel-archive-test"};
    const fs::path folder_ = scratch_.Path();
    const fs::path unpacked_ = folder_ / "unpacked";
    const fs::path archive_ = unpacked_ / kArchiveName;
    const fs::path home_ = folder_ / "home";
    const fs::path destdir_ = folder_ / "destdir";
};

struct Destination {
    const char* name;
    std::vector<std::string> options;
    bool destdir;      // --system under DESTDIR, as a packager runs it: nothing leaves the scratch folder
    const char* vst3;  // relative to the scratch folder
    const char* lv2;
    const char* clap;
    const char* emptied;  // what holds nothing once uninstalled
};

void PrintTo(const Destination& d, std::ostream* out) { *out << d.name; }

class InstallScript : public LinuxArchive, public ::testing::WithParamInterface<Destination> {};

TEST_P(InstallScript, InstallsBothBundlesAndUninstallsThemWithoutATrace) {
    const Destination& to = GetParam();
    std::vector<std::string> environment{"HOME=" + home_.string()};
    if (to.destdir) environment.push_back("DESTDIR=" + destdir_.string());

    const ChildResult installed = Install(to.options, environment);
    ASSERT_TRUE(Succeeded(installed)) << installed.err << installed.out;
    EXPECT_TRUE(SameTree(folder_ / to.vst3 / "Cranzel.vst3", archive_ / "Cranzel.vst3"));
    EXPECT_TRUE(SameTree(folder_ / to.lv2 / "Cranzel.lv2", archive_ / "Cranzel.lv2"));
    EXPECT_TRUE(SameTree(folder_ / to.clap / "Cranzel", archive_ / "Cranzel"));

    const ChildResult again = Install(to.options, environment);  // over the first copy
    ASSERT_TRUE(Succeeded(again)) << again.err;
    EXPECT_TRUE(SameTree(folder_ / to.vst3 / "Cranzel.vst3", archive_ / "Cranzel.vst3"));

    std::vector<std::string> uninstall = to.options;
    uninstall.push_back("--uninstall");
    const ChildResult removed = Install(uninstall, environment);
    ASSERT_TRUE(Succeeded(removed)) << removed.err << removed.out;
    EXPECT_TRUE(fs::is_directory(folder_ / to.emptied));
    EXPECT_TRUE(fs::is_empty(folder_ / to.emptied)) << ::testing::PrintToString(FilesBelow(folder_ / to.emptied));
}

INSTANTIATE_TEST_SUITE_P(
    LinuxArchive, InstallScript,
    ::testing::Values(Destination{"ForTheUser", {}, false, "home/.vst3", "home/.lv2", "home/.clap", "home"},
                      Destination{"ForEveryUser",
                                  {"--system"},
                                  true,
                                  "destdir/usr/local/lib/vst3",
                                  "destdir/usr/local/lib/lv2",
                                  "destdir/usr/local/lib/clap",
                                  "destdir/usr/local/lib"}),
    [](const ::testing::TestParamInfo<Destination>& info) { return std::string(info.param.name); });

TEST_F(LinuxArchive, InstallScriptRefusesAFolderWithoutTheBundlesAndInstallsNothing) {
    fs::create_directories(folder_ / "empty");
    const ChildResult refused = Install({"--bundles", (folder_ / "empty").string()}, {"HOME=" + home_.string()});
    EXPECT_TRUE(refused.exited && refused.exitCode != 0) << refused.out;
    EXPECT_NE(refused.err.find("not a complete bundle"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_empty(home_)) << ::testing::PrintToString(FilesBelow(home_));
}

TEST_F(LinuxArchive, HoldsBothBundlesTheRenderToolTheInstallScriptAndTheLicence) {
    for (const char* file : {"Cranzel.vst3/Contents/x86_64-linux/Cranzel.so", "Cranzel.lv2/manifest.ttl",
                             "Cranzel/Cranzel.clap", "Cranzel/cranzel-webview", "Cranzel/web/index.html",
                             "cranzel-render", "install.sh", "README.txt", "LICENSE.txt"})
        EXPECT_TRUE(fs::is_regular_file(archive_ / file)) << file;
    EXPECT_EQ(fs::status(archive_ / "install.sh").permissions(), fs::perms(0755));
    EXPECT_EQ(fs::status(archive_ / "cranzel-render").permissions(), fs::perms(0755));

    // "drwxr-xr-x 0/0 0 2026-01-01 12:00 Cranzel-.../": root owns every entry.
    const ChildResult listing =
        RunTool({"tar", "--list", "--verbose", "--numeric-owner", "-zf", TarballFile().string()});
    ASSERT_TRUE(Succeeded(listing)) << listing.err;
    std::istringstream lines(listing.out);
    int entries = 0;
    for (std::string mode, owner, rest; lines >> mode >> owner && std::getline(lines, rest); ++entries)
        EXPECT_EQ(owner, "0/0") << mode << " " << owner << rest;
    EXPECT_GT(entries, 10);
}

}  // namespace
}  // namespace cranzel::test
