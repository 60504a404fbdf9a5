// The Linux tarball's install.sh, run as a user runs it from the unpacked archive:
// the VST 3 and LV2 bundles and the CLAP folder copied where hosts look (for the user,
// or with --system for every user), readable by every user whatever the umask, and
// --uninstall taking them away again without leaving anything behind - but nothing the
// user had before either. A copy cut short leaves no half bundle.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "linux_unpacked_package.h"
#include "scratch_folder.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;

// What install.sh puts into a bundle it installed into a folder it made (the mark
// that lets --uninstall take the folder too).
const fs::path kMadeMark = ".install-made-the-folder-above";

// The names in `folder`, sorted.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class LinuxArchive : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Valid());
        ASSERT_TRUE(fs::exists(TarballFile())) << TarballFile();
        fs::create_directories(unpacked_);
        // The home must exist and be empty before the script runs, since a test later takes an
        // empty home as proof that nothing was installed. The staging root is not made here, so a
        // --system run has to create it.
        fs::create_directories(home_);
        ASSERT_TRUE(UnpackTarball(unpacked_));
    }

    ChildResult Install(const std::vector<std::string>& options, const std::vector<std::string>& environment) {
        std::vector<std::string> command{(archive_ / "install.sh").string()};
        command.insert(command.end(), options.begin(), options.end());
        return RunTool(command, folder_, environment);
    }

    // Everything below `folder`, the folder itself included, whose mode is not what
    // every user needs: folders 0755, programs 0755 and other files 0644.
    static std::vector<std::string> WronglyModed(const fs::path& folder) {
        std::vector<std::string> wrong;
        auto check = [&](const fs::path& path) {
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) return;
            const mode_t mode = info.st_mode & 07777;
            const bool program = (mode & 0111) != 0;
            const mode_t wanted = S_ISDIR(info.st_mode) || program ? 0755 : 0644;
            if (mode != wanted) wrong.push_back(path.string() + " " + std::to_string(mode));
        };
        check(folder);
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) check(entry.path());
        return wrong;
    }

    // The temporary copies an install makes beside a bundle in `folder`.
    static std::vector<std::string> TemporaryCopies(const fs::path& folder) {
        std::vector<std::string> copies;
        if (!fs::is_directory(folder)) return copies;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().rfind(".Cranzel.", 0) == 0) copies.push_back(entry.path().string());
        return copies;
    }

    // Members are initialised in the order they are declared and each path builds on an earlier
    // one, so scratch_ has to stay first and archive_ after unpacked_.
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
    // This is the parent of the plug-in folders, not the folders themselves. With "home", a .vst3
    // folder left behind empty still fails the test.
    const char* emptied;  // what holds nothing once uninstalled
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in Destination's
// namespace. Without it a failing parameter is printed as raw bytes.
void PrintTo(const Destination& d, std::ostream* out) { *out << d.name; }

class InstallScript : public LinuxArchive, public ::testing::WithParamInterface<Destination> {};

TEST_P(InstallScript, InstallsBothBundlesAndUninstallsThemWithoutATrace) {
    const Destination& to = GetParam();
    std::vector<std::string> environment{"HOME=" + home_.string()};
    if (to.destdir) environment.push_back("DESTDIR=" + destdir_.string());

    // Hosts take every entry of their folders for a plug-in: nothing but the bundle.
    const auto installedAsArchived = [&](const char* folder, const char* bundle) {
        EXPECT_EQ(Entries(folder_ / folder), std::vector<std::string>{bundle}) << folder;
        EXPECT_TRUE(SameTree(folder_ / folder / bundle, archive_ / bundle, kMadeMark)) << bundle;
    };
    const ChildResult installed = Install(to.options, environment);
    ASSERT_TRUE(Succeeded(installed)) << installed.err << installed.out;
    installedAsArchived(to.vst3, "Cranzel.vst3");
    installedAsArchived(to.lv2, "Cranzel.lv2");
    installedAsArchived(to.clap, "Cranzel");

    const ChildResult again = Install(to.options, environment);  // over the first copy
    ASSERT_TRUE(Succeeded(again)) << again.err;
    installedAsArchived(to.vst3, "Cranzel.vst3");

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

// As `sudo` runs it for a user whose umask is 077, from an archive that user unpacked:
// every user's host must still load the plug-in.
TEST_F(LinuxArchive, UnderAStrictUmaskEveryUserCanReadWhatIsInstalled) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(archive_))
        fs::permissions(entry.path(), fs::perms::group_all | fs::perms::others_all, fs::perm_options::remove);
    const std::vector<std::string> environment{"HOME=" + home_.string(), "DESTDIR=" + destdir_.string()};
    const ChildResult installed =
        RunTool({"sh", "-c", "umask 077 && exec \"$0\" \"$@\"", (archive_ / "install.sh").string(), "--system"},
                folder_, environment);
    ASSERT_TRUE(Succeeded(installed)) << installed.err << installed.out;
    for (const char* folder : {"usr/local/lib/vst3", "usr/local/lib/lv2", "usr/local/lib/clap"}) {
        ASSERT_TRUE(fs::is_directory(destdir_ / folder)) << folder;
        EXPECT_EQ(WronglyModed(destdir_ / folder), std::vector<std::string>{}) << folder;
    }
    EXPECT_EQ(WronglyModed(destdir_ / "usr"), std::vector<std::string>{}) << "the folders the script made";
    EXPECT_EQ(
        fs::status(destdir_ / "usr/local/lib/vst3/Cranzel.vst3/Contents/x86_64-linux/cranzel-webview").permissions(),
        fs::perms(0755));
}

// A folder the user had made before is the user's: uninstalling takes only the bundle.
TEST_F(LinuxArchive, UninstallKeepsTheFoldersTheUserHad) {
    for (const char* folder : {".vst3", ".lv2", ".clap"}) fs::create_directories(home_ / folder);
    const std::vector<std::string> environment{"HOME=" + home_.string()};
    const ChildResult installed = Install({}, environment);
    ASSERT_TRUE(Succeeded(installed)) << installed.err;
    const ChildResult removed = Install({"--uninstall"}, environment);
    ASSERT_TRUE(Succeeded(removed)) << removed.err;
    for (const char* folder : {".vst3", ".lv2", ".clap"}) {
        ASSERT_TRUE(fs::is_directory(home_ / folder)) << folder;
        EXPECT_TRUE(fs::is_empty(home_ / folder)) << ::testing::PrintToString(FilesBelow(home_ / folder));
    }
}

// A copy ended by a signal (the user's Ctrl-C, a session logging out) leaves no
// temporary copy; one left by a run killed outright goes with the next run.
TEST_F(LinuxArchive, NoTemporaryCopyOutlivesAnInterruptedInstall) {
    // A cp that copies, then has the script told to stop, as a signal in the middle of
    // the copy would.
    const fs::path tools = folder_ / "tools";
    fs::create_directories(tools);
    std::ofstream(tools / "cp") << "#!/bin/sh\n/bin/cp \"$@\"\nkill -TERM $PPID\n";
    fs::permissions(tools / "cp", fs::perms(0755));
    const std::string path = "PATH=" + tools.string() + ":/usr/bin:/bin";
    const ChildResult interrupted = Install({}, {"HOME=" + home_.string(), path});
    EXPECT_FALSE(Succeeded(interrupted)) << interrupted.out;
    EXPECT_EQ(TemporaryCopies(home_ / ".vst3"), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(home_ / ".vst3" / "Cranzel.vst3"));

    // What a run killed outright leaves behind, found by the next install and uninstall.
    const std::vector<std::string> environment{"HOME=" + home_.string()};
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--uninstall"}}) {
        fs::create_directories(home_ / ".vst3" / ".Cranzel.vst3.Ab12Cd" / "Contents");
        fs::create_directories(home_ / ".lv2" / ".Cranzel.lv2.xY34zW");
        fs::create_directories(home_ / ".clap" / ".Cranzel.q1W2e3");
        const ChildResult run = Install(options, environment);
        ASSERT_TRUE(Succeeded(run)) << run.err;
        EXPECT_EQ(TemporaryCopies(home_ / ".vst3"), std::vector<std::string>{}) << run.out;
        EXPECT_EQ(TemporaryCopies(home_ / ".lv2"), std::vector<std::string>{}) << run.out;
        EXPECT_EQ(TemporaryCopies(home_ / ".clap"), std::vector<std::string>{}) << run.out;
    }
}

TEST_F(LinuxArchive, InstallScriptRefusesAFolderWithoutTheBundlesAndInstallsNothing) {
    fs::create_directories(folder_ / "empty");
    const ChildResult refused = Install({"--bundles", (folder_ / "empty").string()}, {"HOME=" + home_.string()});
    // Checking exited as well tells a deliberate refusal from a script killed by a signal.
    EXPECT_TRUE(refused.exited && refused.exitCode != 0) << refused.out;
    EXPECT_NE(refused.err.find("not a complete bundle"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_empty(home_)) << ::testing::PrintToString(FilesBelow(home_));
}

// For a host that lists the LV2 UIs it cannot show before the one it can (Debian's
// Audacity): the user's copy describes the window UI alone and is otherwise the bundle.
TEST_F(LinuxArchive, WithTheWindowUiTheLv2CopyDescribesOnlyThatUi) {
    const std::vector<std::string> environment{"HOME=" + home_.string()};
    const ChildResult installed = Install({"--window-ui"}, environment);
    ASSERT_TRUE(Succeeded(installed)) << installed.err << installed.out;
    const fs::path copy = home_ / ".lv2" / "Cranzel.lv2";
    EXPECT_EQ(ReadFile(copy / "cranzel.ttl"), ReadFile(archive_ / "lv2-window-ui" / "cranzel.ttl"));
    EXPECT_NE(ReadFile(copy / "cranzel.ttl"), ReadFile(archive_ / "Cranzel.lv2" / "cranzel.ttl"));
    fs::copy_file(archive_ / "Cranzel.lv2" / "cranzel.ttl", copy / "cranzel.ttl", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(SameTree(copy, archive_ / "Cranzel.lv2", kMadeMark)) << "only the description differs";
    EXPECT_TRUE(SameTree(home_ / ".vst3" / "Cranzel.vst3", archive_ / "Cranzel.vst3", kMadeMark));

    // Without the description beside the bundles nothing is installed at all.
    const ChildResult removed = Install({"--uninstall"}, environment);
    ASSERT_TRUE(Succeeded(removed)) << removed.err;
    fs::remove_all(archive_ / "lv2-window-ui");
    const ChildResult refused = Install({"--window-ui"}, environment);
    EXPECT_TRUE(refused.exited && refused.exitCode != 0) << refused.out;
    EXPECT_NE(refused.err.find("lv2-window-ui/cranzel.ttl is missing"), std::string::npos) << refused.err;
    EXPECT_TRUE(fs::is_empty(home_)) << ::testing::PrintToString(FilesBelow(home_));
}

TEST_F(LinuxArchive, HoldsBothBundlesTheRenderToolTheInstallScriptAndTheLicence) {
    for (const char* file : {"Cranzel.vst3/Contents/x86_64-linux/Cranzel.so", "Cranzel.lv2/manifest.ttl",
                             "Cranzel/Cranzel.clap", "Cranzel/cranzel-webview", "Cranzel/web/index.html",
                             "lv2-window-ui/cranzel.ttl", "cranzel-render", "install.sh", "README.txt", "LICENSE.txt"})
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
