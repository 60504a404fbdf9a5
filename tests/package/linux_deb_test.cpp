// The Debian package, unpacked as dpkg unpacks it: where its files go, its stripped
// binaries and their debug files, the unpacked cranzel-render and lv2apply rendering
// through the unpacked bundles as the build tree's do, lintian, its Depends, and one
// version in every place it shows.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lilv_host.h"
#include "linux_unpacked_package.h"
#include "paired_run.h"
#include "scratch_folder.h"
#include "sound_file.h"

namespace cranzel::test {
namespace {

namespace fs = std::filesystem;

// These paths stay relative: joining an absolute path to root_ with / would drop root_ and look at
// the system's own files.
const std::string kVst3 = "usr/lib/vst3/Cranzel.vst3";
const std::string kLv2 = "usr/lib/lv2/Cranzel.lv2";
const std::string kClap = "usr/lib/clap/Cranzel";

// A file that cannot be opened gives an empty string, which the version checks below report as a
// failed expectation.
std::string FileText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Valid());
        ASSERT_TRUE(fs::exists(DebFile())) << DebFile();
        ASSERT_TRUE(UnpackDeb(root_));
        fs::create_directories(home_);
    }

    // Renders `input` with cranzel-render `program`; `bundle` empty: its default.
    Sound Render(const std::string& program, const std::string& bundle, const fs::path& input,
                 const std::string& output, const std::string& format = "vst3") {
        // Both sides of a comparison come through here with the same five settings, so only the
        // program, the bundle and the format can make their samples differ.
        std::vector<std::string> command{program, "-q", "-o", (folder_ / output).string(), "--format", format};
        if (!bundle.empty()) command.insert(command.end(), {"--bundle", bundle});
        for (const char* setting : {"Resolution=30", "Downsample=45", "Gate Rate=60", "Mix=80", "Volume=70"})
            command.insert(command.end(), {"--set", setting});
        command.push_back(input.string());
        // An empty home: the user's ~/.vst3 cannot stand in for the bundle looked for.
        const ChildResult rendered = RunTool(command, folder_, {"HOME=" + home_.string()});
        EXPECT_TRUE(Succeeded(rendered)) << rendered.err << rendered.out;
        // An output that cannot be read becomes an empty Sound. Two of those could compare equal,
        // so the tests assert the frame count of the built render before they compare samples.
        return ReadSound(folder_ / output).value_or(Sound{});
    }

    // Renders with the same five values as Render, but names the controls by their LV2 symbols.
    // lv2apply finds the plug-in by URI, and LV2_PATH replaces the default search folders, so a
    // Cranzel installed on the machine is not picked up instead.
    Sound Apply(const std::string& lv2Path, const fs::path& input, const std::string& output) {
        std::vector<std::string> command{CRANZEL_LV2APPLY, "-i", input.string(), "-o", (folder_ / output).string()};
        static const std::pair<const char*, const char*> kControls[] = {
            {"resolution", "30"}, {"downsample", "45"}, {"gate_rate", "60"}, {"mix", "80"}, {"volume", "70"}};
        for (const auto& [symbol, value] : kControls) command.insert(command.end(), {"-c", symbol, value});
        command.push_back(kCranzelLv2Uri);
        const ChildResult applied = RunTool(command, folder_, {"LV2_PATH=" + lv2Path});
        EXPECT_TRUE(Succeeded(applied)) << applied.err << applied.out;
        return ReadSound(folder_ / output).value_or(Sound{});
    }

    // The order of these members matters: folder_ is taken from scratch_, and root_ and home_ are
    // built from folder_, each initialised in the order declared.
    ScratchFolder scratch_{"cranzel-deb-test"};
    const fs::path folder_ = scratch_.Path();
    const fs::path root_ = folder_ / "root";
    const fs::path home_ = folder_ / "home";
};

TEST_F(DebianPackage, PutsEveryFileWhereHostsAndUsersLook) {
    for (const std::string& file :
         {kVst3 + "/Contents/x86_64-linux/Cranzel.so", kVst3 + "/Contents/x86_64-linux/cranzel-webview",
          kVst3 + "/Contents/Resources/moduleinfo.json", kVst3 + "/Contents/Resources/web/index.html",
          kLv2 + "/Cranzel.so", kLv2 + "/cranzel-webview", kLv2 + "/manifest.ttl", kLv2 + "/cranzel.ttl",
          kLv2 + "/web/index.html", kClap + "/Cranzel.clap", kClap + "/cranzel-webview", kClap + "/web/index.html",
          std::string("usr/bin/cranzel-render"), std::string("usr/share/man/man1/cranzel-render.1.gz"),
          std::string("usr/share/doc/cranzel/copyright"), std::string("usr/share/doc/cranzel/changelog.gz")})
        EXPECT_TRUE(fs::is_regular_file(root_ / file)) << file;  // through links too
    // The bundles are the build's, file for file (the binaries stripped, so by name).
    EXPECT_EQ(FilesBelow(root_ / kVst3), FilesBelow(CRANZEL_BUNDLE_DIR));
    EXPECT_EQ(FilesBelow(root_ / kLv2), FilesBelow(CRANZEL_LV2_BUNDLE_DIR));
    EXPECT_EQ(FilesBelow(root_ / kClap), FilesBelow(CRANZEL_CLAP_DIR));
    // The page is given relative to root_, the working folder. --warnings sends formatting
    // complaints to stderr, which the exit code alone need not show, and a width of 80 leaves room
    // for the 63 characters searched for below to stay on one line.
    const ChildResult manual = RunTool(
        {"man", "--warnings", "-l", "-P", "cat", "usr/share/man/man1/cranzel-render.1.gz"}, root_, {"MANWIDTH=80"});
    EXPECT_TRUE(Succeeded(manual) && manual.err.find("warning:") == std::string::npos) << manual.err;
    EXPECT_NE(manual.out.find("cranzel-render - render audio through the Cranzel lo-fi plug-in"), std::string::npos);
}

TEST_F(DebianPackage, StripsEveryBinaryAndKeepsItsDebugInformationBeside) {
    const struct {
        std::string packaged;  // in the .deb
        std::string archived;  // the same file in the tarball, as debug/ lays it out
    } binaries[] = {
        {kVst3 + "/Contents/x86_64-linux/Cranzel.so", "Cranzel.vst3/Contents/x86_64-linux/Cranzel.so"},
        {kVst3 + "/Contents/x86_64-linux/cranzel-webview", "Cranzel.vst3/Contents/x86_64-linux/cranzel-webview"},
        {kLv2 + "/Cranzel.so", "Cranzel.lv2/Cranzel.so"},
        {kLv2 + "/cranzel-webview", "Cranzel.lv2/cranzel-webview"},
        {kClap + "/Cranzel.clap", "Cranzel/Cranzel.clap"},
        {kClap + "/cranzel-webview", "Cranzel/cranzel-webview"},
        {"usr/lib/cranzel/cranzel-render", "cranzel-render"},
    };
    for (const auto& binary : binaries) {
        SCOPED_TRACE(binary.packaged);
        const fs::path file = root_ / binary.packaged;
        // For the LV2 module this gives Cranzel.lv2/Cranzel.so.debug below the debug folder: the
        // suffix is added to the whole file name, not put in place of .so.
        const fs::path debug = DebugFolder() / (binary.archived + ".debug");
        EXPECT_FALSE(HasSection(file, ".debug_info"));
        EXPECT_FALSE(HasSection(file, ".symtab"));
        // The link holds a bare file name without a folder, so the VST 3 and LV2 modules both name
        // Cranzel.so.debug. Only the build ID compared below ties a debug file to its own binary.
        EXPECT_EQ(DebugLinkName(file), file.filename().string() + ".debug");
        ASSERT_TRUE(fs::exists(debug)) << debug;
        EXPECT_TRUE(HasSection(debug, ".debug_info"));
        // Checked before the comparison, because two missing build IDs would also be equal.
        EXPECT_FALSE(BuildId(file).empty());
        EXPECT_EQ(BuildId(debug), BuildId(file)) << "the debug file of this very build";
    }
}

TEST_F(DebianPackage, TheUnpackedRenderToolRendersThroughItsOwnBundleAsTheBuildTreeDoes) {
    const fs::path input = folder_ / "input.wav";
    ASSERT_TRUE(WriteSound(input, MakeSound(2, 44100, 40000, 11)));
    const Sound built = Render(CRANZEL_RENDER, CRANZEL_BUNDLE_DIR, input, "built.wav");
    // The empty bundle leaves out --bundle, so the unpacked program has to find one by its default
    // lookup.
    const Sound unpacked = Render((root_ / "usr/bin/cranzel-render").string(), "", input, "unpacked.wav");
    ASSERT_EQ(built.Frames(), 40000);
    EXPECT_TRUE(SameSamples<float>(unpacked.samples, built.samples));
}

// Compares across formats: the reference goes through the VST 3 bundle and the other render
// through the CLAP module, so a difference in how either one handles parameters or blocks shows up
// here too.
TEST_F(DebianPackage, TheUnpackedClapModuleRendersAsTheBuildTreesVst3BundleDoes) {
    const fs::path input = folder_ / "input.wav";
    ASSERT_TRUE(WriteSound(input, MakeSound(2, 44100, 20000, 13)));
    const Sound built = Render(CRANZEL_RENDER, CRANZEL_BUNDLE_DIR, input, "built.wav");
    // For CLAP the path names the module file itself, where the VST 3 reference is given the
    // bundle's folder.
    const Sound unpacked = Render((root_ / "usr/bin/cranzel-render").string(),
                                  (root_ / kClap / "Cranzel.clap").string(), input, "unpacked.wav", "clap");
    ASSERT_EQ(built.Frames(), 20000);
    EXPECT_TRUE(SameSamples<float>(unpacked.samples, built.samples));
}

TEST_F(DebianPackage, Lv2applyRendersThroughTheUnpackedBundleAsThroughTheBuildTrees) {
    const fs::path input = folder_ / "input.wav";
    ASSERT_TRUE(WriteSound(input, MakeSound(2, 48000, 30000, 12)));
    const Sound built = Apply(TestLv2Path(), input, "built.wav");
    // LV2_PATH lists folders that hold bundles, so this is the parent of Cranzel.lv2 and not the
    // bundle.
    const Sound unpacked = Apply((root_ / "usr/lib/lv2").string(), input, "unpacked.wav");
    ASSERT_EQ(built.Frames(), 30000);
    EXPECT_TRUE(SameSamples<float>(unpacked.samples, built.samples));
}

TEST_F(DebianPackage, LintianFindsNoError) {
    const ChildResult lintian = RunTool({"lintian", DebFile().string()});
    std::istringstream lines(lintian.out);
    // Only lines that begin with "E: " fail, each reported on its own; warnings, which begin with
    // "W: ", pass this check.
    for (std::string line; std::getline(lines, line);) EXPECT_NE(line.rfind("E: ", 0), 0u) << line;
    // Catches a lintian that could not start or broke off, whose output may hold no error line at
    // all.
    EXPECT_TRUE(lintian.exited && lintian.exitCode == 0) << lintian.err << lintian.out;
}

TEST_F(DebianPackage, DependsNamesThePackageOfEveryLibraryTheBinariesLoad) {
    const ChildResult field = RunTool({"dpkg-deb", "--field", DebFile().string(), "Depends"});
    ASSERT_TRUE(Succeeded(field)) << field.err;
    std::vector<std::string> depends;  // the package names, versions and alternatives aside
    // A name counts only at the start of the field or after a comma or bar. From "libfoo1 (>=
    // 2.0), libbar2 | libbar3" it takes libfoo1, libbar2 and libbar3; the version in parentheses
    // follows neither separator and is skipped.
    static const std::regex name(R"((?:^|[,|])\s*([a-z0-9][a-z0-9+.-]+))");
    for (std::sregex_iterator it(field.out.begin(), field.out.end(), name), end; it != end; ++it)
        depends.push_back((*it)[1]);

    // emplace keeps the first entry, so a library that several binaries need is checked once and
    // reported with the first of them.
    std::map<std::string, std::string> loadedBy;  // library -> a binary that needs it
    for (const std::string& binary :
         {kVst3 + "/Contents/x86_64-linux/Cranzel.so", kVst3 + "/Contents/x86_64-linux/cranzel-webview",
          kLv2 + "/Cranzel.so", kClap + "/Cranzel.clap", std::string("usr/lib/cranzel/cranzel-render")})
        for (const std::string& library : NeededLibraries(root_ / binary)) loadedBy.emplace(library, binary);
    std::set<std::string> libraries;
    for (const auto& [library, binary] : loadedBy) libraries.insert(library);
    // Asked once for the whole set of distinct names, so the loop below only looks up results.
    const std::map<std::string, std::vector<std::string>> holders = PackagesHolding(libraries);
    for (const auto& [library, binary] : loadedBy) {
        const auto found = holders.find(library);
        ASSERT_TRUE(found != holders.end()) << library << " of " << binary << " belongs to no package";
        // One holder named in Depends is enough, since several packages may hold the same library.
        EXPECT_TRUE(std::any_of(
            found->second.begin(), found->second.end(),
            [&](const std::string& p) { return std::find(depends.begin(), depends.end(), p) != depends.end(); }))
            << binary << " loads " << library << " of " << ::testing::PrintToString(found->second)
            << ", which Depends does not name: " << field.out;
    }
    // Guards against an empty pass: had no needed libraries been read from the binaries, the loop
    // above would have checked nothing and still succeeded.
    EXPECT_GT(libraries.size(), 10u) << "the webview helper alone needs WebKitGTK, GTK and GLib";
}

TEST_F(DebianPackage, ShowsTheOneProjectVersionEverywhere) {
    const ChildResult field = RunTool({"dpkg-deb", "--field", DebFile().string(), "Version"});
    // The tool ends its output with a newline, so the expected text has one too; the comparison is
    // of the whole output.
    EXPECT_EQ(field.out, kVersion + "\n");
    EXPECT_TRUE(fs::exists(TarballFile())) << TarballFile();

    const ChildResult version = RunTool({(root_ / "usr/bin/cranzel-render").string(), "--version"});
    EXPECT_EQ(version.out, "cranzel-render " + kVersion + "\n");

    // The last argument turns off exceptions: broken or empty JSON gives a discarded value, which
    // is_object() below rejects with an ordinary test failure.
    const auto moduleinfo =
        nlohmann::json::parse(FileText(root_ / kVst3 / "Contents/Resources/moduleinfo.json"), nullptr, false);
    ASSERT_TRUE(moduleinfo.is_object());
    EXPECT_EQ(moduleinfo.value("Version", ""), kVersion);
    // Must stop the test when it fails, because the next line reads element 0. A missing "Classes"
    // key reads as null here and fails is_array().
    ASSERT_TRUE(moduleinfo["Classes"].is_array() && !moduleinfo["Classes"].empty());
    EXPECT_EQ(moduleinfo["Classes"][0].value("Version", ""), kVersion);

    // LV2 gives the major version in the plug-in's URI; the minor and micro ones here.
    const std::string turtle = FileText(root_ / kLv2 / "cranzel.ttl");
    // Drops everything up to the first dot: a version 1.4.2 leaves "4.2".
    const std::string minorMicro = kVersion.substr(kVersion.find('.') + 1);
    std::smatch minor, micro;
    // The matches keep iterators into turtle, so that string has to outlive them. For 1.4.2 the
    // two searches must capture 4 and 2, which are joined again to "4.2" below.
    ASSERT_TRUE(std::regex_search(turtle, minor, std::regex(R"(lv2:minorVersion (\d+))")));
    ASSERT_TRUE(std::regex_search(turtle, micro, std::regex(R"(lv2:microVersion (\d+))")));
    EXPECT_EQ(minor[1].str() + "." + micro[1].str(), minorMicro);

    const ChildResult changelog = RunTool({"gzip", "-dc", (root_ / "usr/share/doc/cranzel/changelog.gz").string()});
    // Position 0 means the newest entry, at the top of the changelog, must carry this version. The
    // closing bracket makes the match exact: 1.4.2 does not pass for 1.4.20 or 1.4.2-1.
    EXPECT_EQ(changelog.out.rfind("cranzel (" + kVersion + ") ", 0), 0u) << changelog.out;
}

}  // namespace
}  // namespace cranzel::test
