// The Windows installer, run silently under Wine in the tests' own prefix as a
// musician's double click (or a deployment's /S) runs it: where the bundle lands, the
// uninstall entry, the installed module loaded and rendering as the build tree's
// does, its version resource, the uninstaller, and an upgrade over an older version.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "effect/cranzel_identity.h"

#include "clap_module.h"
#include "package_files.h"
#include "paired_run.h"
#include "win_installed_package.h"
#include "win_wide_text.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The empty wide literal joins the macro's narrow one and makes the whole string wide; the u8
// prefix below does the same to have the paths read as UTF-8 instead of the system's code page.
const std::wstring kVersion = L"" CRANZEL_PROJECT_VERSION;
const fs::path kPackages = fs::path(u8"" CRANZEL_PACKAGE_DIR);
const fs::path kBuiltBundle = fs::path(u8"" CRANZEL_BUNDLE_DIR);
const fs::path kBuiltClapFolder = fs::path(u8"" CRANZEL_CLAP_DIR);
// The vendor the plug-in names to hosts is the one the installer names to Windows.
const std::wstring kVendor(kCranzelVendorName, kCranzelVendorName + std::strlen(kCranzelVendorName));

fs::path Installer() { return kPackages / (L"Cranzel-" + kVersion + L"-windows-x64-setup.exe"); }
// This version is fixed, unlike the one in Installer(), because the upgrade test looks for a file
// that belongs to 0.9.0.
fs::path OlderInstaller() { return kPackages / L"older" / L"Cranzel-0.9.0-windows-x64-setup.exe"; }
fs::path InstalledBundle() { return Vst3Folder() / L"Cranzel.vst3"; }
fs::path InstalledModule() { return InstalledBundle() / L"Contents" / L"x86_64-win" / L"Cranzel.vst3"; }
fs::path InstalledClapFolder() { return ClapFolder() / L"Cranzel"; }

// The quotes keep a path with spaces together as the program's name.
int RunSilently(const fs::path& installer) { return RunProgram(L"\"" + installer.wstring() + L"\" /S"); }

// The uninstaller copies itself away and returns at once; the copy finishes the work.
bool UninstallAndWait() {
    // The command has to be read before it runs, since the uninstaller deletes the entry that
    // holds it.
    const std::optional<std::wstring> quiet = UninstallText(L"QuietUninstallString");
    if (!quiet || RunProgram(*quiet) != 0) return false;
    // Exit code 0 speaks only for the process that was started, so the end is recognised by its
    // effects: the entry, the bundle and the CLAP folder must all be gone.
    return WaitUntil(
        [] { return !UninstallEntryExists() && !fs::exists(InstalledBundle()) && !fs::exists(InstalledClapFolder()); },
        60s);
}

// Each test starts from a prefix without Cranzel and leaves none behind.
class WindowsInstaller : public ::testing::Test {
protected:
    void SetUp() override {
        // The uninstaller goes first, while its entry still tells where it is; the deletions after
        // it clear folders that were left without an entry. Its result is not looked at here
        // because the assertion on the entry below decides.
        if (UninstallEntryExists()) UninstallAndWait();
        std::error_code ignored;
        fs::remove_all(InstalledBundle(), ignored);
        fs::remove_all(InstalledClapFolder(), ignored);
        // A fatal failure here skips the test's body, so no test installs over a Cranzel it did
        // not expect.
        ASSERT_FALSE(UninstallEntryExists()) << "an earlier Cranzel could not be removed";
        ASSERT_TRUE(fs::exists(Installer())) << Installer().string();
    }
    // Runs also after an assertion ended the test early. A test that uninstalled Cranzel itself
    // has no entry left, and nothing happens.
    void TearDown() override {
        if (UninstallEntryExists()) UninstallAndWait();
    }
};

TEST_F(WindowsInstaller, PutsTheBundleWhereHostsLookAndRegistersItsUninstaller) {
    ASSERT_EQ(RunSilently(Installer()), 0);
    // The helpers ask Windows for the folder, so the literal path checks their answer as well as
    // the installer's target.
    EXPECT_EQ(InstalledBundle(), fs::path(L"C:\\Program Files\\Common Files\\VST3\\Cranzel.vst3"));
    // Compares relative file names, not contents; the next test covers what the installed module
    // does.
    EXPECT_EQ(FilesBelow(InstalledBundle()), FilesBelow(kBuiltBundle)) << "the bundle, file for file";
    EXPECT_EQ(InstalledClapFolder(), fs::path(L"C:\\Program Files\\Common Files\\CLAP\\Cranzel"));
    EXPECT_EQ(FilesBelow(InstalledClapFolder()), FilesBelow(kBuiltClapFolder)) << "the CLAP folder, file for file";

    // The values are optionals, so a missing one fails the comparison instead of being read.
    EXPECT_EQ(UninstallText(L"DisplayName"), L"Cranzel");
    EXPECT_EQ(UninstallText(L"DisplayVersion"), kVersion);
    EXPECT_EQ(UninstallText(L"Publisher"), kVendor);
    EXPECT_EQ(UninstallText(L"InstallLocation"), InstalledBundle().wstring());
    const std::optional<DWORD> kilobytes = UninstallNumber(L"EstimatedSize");
    ASSERT_TRUE(kilobytes);
    // EstimatedSize counts kilobytes: a module of 3,000,000 bytes needs an entry of at least 2930.
    EXPECT_GE(*kilobytes * 1024u, fs::file_size(InstalledModule())) << "at least the module's size";
    EXPECT_LT(*kilobytes, 64u * 1024u) << "a stripped module: a few megabytes at most";

    const std::optional<std::wstring> uninstall = UninstallText(L"UninstallString");
    // The length check also keeps `size() - 2` below from wrapping round on a short string.
    ASSERT_TRUE(uninstall && uninstall->size() > 2);
    EXPECT_TRUE(fs::exists(uninstall->substr(1, uninstall->size() - 2))) << Narrow(*uninstall);
    EXPECT_EQ(UninstallText(L"QuietUninstallString"), *uninstall + L" /S");
    // Counting by display name over the whole list would also reveal a second entry under another
    // key.
    EXPECT_EQ(UninstallEntriesNamed(L"Cranzel"), 1);
}

TEST_F(WindowsInstaller, TheInstalledModuleRendersAsTheBuildTreesDoes) {
    ASSERT_EQ(RunSilently(Installer()), 0);
    std::string error;
    const std::vector<float> built = RenderThrough(kBuiltBundle, error);
    // Both renders must hold samples before they are compared, since two failed ones would both be
    // empty.
    ASSERT_FALSE(built.empty()) << error;
    const std::vector<float> installed = RenderThrough(InstalledBundle(), error);
    ASSERT_FALSE(installed.empty()) << error;
    EXPECT_TRUE(SameSamples<float>(installed, built));
}

TEST_F(WindowsInstaller, TheInstalledClapModuleLoadsAndCarriesTheProjectVersion) {
    ASSERT_EQ(RunSilently(Installer()), 0);
    const fs::path module = InstalledClapFolder() / L"Cranzel.clap";
    std::string error;
    const auto loaded = host::ClapModule::Load(module, error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_NE(loaded->FirstDescriptor(), nullptr);
    EXPECT_STREQ(loaded->FirstDescriptor()->id, "orlinvex.cranzel");
    // Indexing the map gives an empty string for a name the resource lacks, so a missing value
    // fails here as a mismatch.
    EXPECT_EQ(VersionStrings(module)[L"FileDescription"], L"Cranzel audio effect (CLAP plug-in)");
    EXPECT_EQ(VersionStrings(module)[L"FileVersion"], kVersion);
}

TEST_F(WindowsInstaller, TheInstalledModuleCarriesTheProjectVersion) {
    ASSERT_EQ(RunSilently(Installer()), 0);
    const std::map<std::wstring, std::wstring> strings = VersionStrings(InstalledModule());
    const std::map<std::wstring, std::wstring> expected = {
        {L"CompanyName", kVendor},
        {L"FileDescription", L"Cranzel audio effect (VST 3 plug-in)"},
        {L"FileVersion", kVersion},
        {L"LegalCopyright", L"" CRANZEL_COPYRIGHT},
        {L"OriginalFilename", L"Cranzel.vst3"},
        {L"ProductName", L"Cranzel"},
        {L"ProductVersion", kVersion},
    };
    // VersionStrings leaves out what it cannot find, so comparing whole maps catches missing
    // strings as well as wrong ones.
    EXPECT_EQ(strings, expected);
    EXPECT_EQ(FixedFileVersion(InstalledModule()), kVersion + L".0");
}

TEST_F(WindowsInstaller, TheUninstallerRemovesEveryFileAndTheEntry) {
    ASSERT_EQ(RunSilently(Installer()), 0);
    // Read while the entry exists; after the uninstall nothing would tell where the uninstaller
    // had been.
    const std::optional<std::wstring> uninstall = UninstallText(L"UninstallString");
    ASSERT_TRUE(uninstall && uninstall->size() > 2);
    const fs::path uninstallerFolder = fs::path(uninstall->substr(1, uninstall->size() - 2)).parent_path();

    ASSERT_TRUE(UninstallAndWait()) << "the entry or the bundle is still there";
    EXPECT_FALSE(fs::exists(InstalledBundle()));
    // UninstallAndWait does not watch the uninstaller's own folder, so its removal gets a separate
    // wait.
    EXPECT_TRUE(WaitUntil([&] { return !fs::exists(uninstallerFolder); }, 10s)) << uninstallerFolder.string();
    // This holds only in a prefix where no other plug-in is installed in these folders.
    EXPECT_FALSE(fs::exists(Vst3Folder())) << "the VST 3 folder held nothing else, so it went too";
    EXPECT_FALSE(fs::exists(ClapFolder())) << "nor did the CLAP folder";
    EXPECT_EQ(UninstallEntriesNamed(L"Cranzel"), 0);
}

TEST_F(WindowsInstaller, InstallingOverAnOlderVersionLeavesOneEntryAndTheNewFiles) {
    ASSERT_TRUE(fs::exists(OlderInstaller())) << OlderInstaller().string();
    ASSERT_EQ(RunSilently(OlderInstaller()), 0);
    const fs::path retired = InstalledBundle() / L"Contents" / L"Resources" / L"only-in-0.9.0.txt";
    // Without this, the file's absence after the upgrade would prove nothing.
    ASSERT_TRUE(fs::exists(retired));
    // Shows that the older installer wrote its own version, so the later check sees a real change.
    ASSERT_EQ(UninstallText(L"DisplayVersion"), L"0.9.0");

    ASSERT_EQ(RunSilently(Installer()), 0);
    EXPECT_EQ(UninstallEntriesNamed(L"Cranzel"), 1);
    EXPECT_EQ(UninstallText(L"DisplayVersion"), kVersion);
    EXPECT_FALSE(fs::exists(retired)) << "a file only the older version had outlived the upgrade";
    // Equal lists also rule out leftovers other than the one file looked for above.
    EXPECT_EQ(FilesBelow(InstalledBundle()), FilesBelow(kBuiltBundle));
    // The entry alone could be new while the old module stayed in place, so the module's own
    // version is read too.
    EXPECT_EQ(VersionStrings(InstalledModule())[L"FileVersion"], kVersion);
}

}  // namespace
}  // namespace cranzel::test
