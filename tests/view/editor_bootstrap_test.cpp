// Finding the editor page around the module file, and the page shown when there is
// none: which candidate wins, what counts as found, file-system errors on the way,
// and a module path that cannot inject markup into the fallback page.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_bootstrap.h"

namespace cranzel::test {
namespace {
namespace fs = std::filesystem;

const std::string kFallbackStart = "<body style='font-family:sans-serif;background:#222;color:#eee;padding:16px'>";

class EditorPageSearch : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "cranzel-page-search-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    // Creates a file (and its folders) below the root; its path.
    fs::path Touch(const fs::path& relative) {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "x";
        return path;
    }
    std::string Search(const fs::path& relativeModule) { return FindEditorPageFor((root / relativeModule).string()); }

    fs::path root;
};

const fs::path kBundleModule = "Cranzel.vst3/Contents/x86_64-linux/Cranzel.so";
const fs::path kBundlePage = "Cranzel.vst3/Contents/Resources/web/index.html";
const fs::path kBesideBundleModule = "Cranzel.vst3/Contents/x86_64-linux/web/index.html";

TEST_F(EditorPageSearch, CandidatesAreTakenInOrder) {
    struct Case {
        const char* name;
        std::vector<fs::path> pages;
        fs::path expected;  // empty: none found
    };
    const Case cases[] = {
        {"bundle", {kBundlePage}, kBundlePage},
        {"beside the module", {kBesideBundleModule}, kBesideBundleModule},
        {"both: the bundle wins", {kBesideBundleModule, kBundlePage}, kBundlePage},
        {"none", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root / "Cranzel.vst3");
        Touch(kBundleModule);
        for (const fs::path& page : c.pages) Touch(page);
        EXPECT_EQ(Search(kBundleModule), c.expected.empty() ? std::string() : (root / c.expected).string());
    }
}

TEST_F(EditorPageSearch, ALooseModuleFindsTheWebFolderBesideIt) {
    Touch("plugins/Cranzel.so");
    Touch("plugins/web/index.html");
    EXPECT_EQ(Search("plugins/Cranzel.so"), (root / "plugins/web/index.html").string());
}

TEST_F(EditorPageSearch, AnyKindOfEntryCountsAndLinksAreFollowed) {
    fs::create_directories(root / "a/Contents/Resources/web/index.html");  // a folder named index.html
    EXPECT_EQ(Search("a/Contents/x86_64-linux/Cranzel.so"), (root / "a/Contents/Resources/web/index.html").string());

    const fs::path target = Touch("elsewhere/page.html");
    fs::create_directories(root / "b/Contents/Resources/web");
    fs::create_symlink(target, root / "b/Contents/Resources/web/index.html");
    EXPECT_EQ(Search("b/Contents/x86_64-linux/Cranzel.so"), (root / "b/Contents/Resources/web/index.html").string());

    fs::create_directories(root / "c/Contents/Resources/web");
    fs::create_symlink(root / "nowhere.html", root / "c/Contents/Resources/web/index.html");
    EXPECT_EQ(Search("c/Contents/x86_64-linux/Cranzel.so"), "") << "a dangling link leads nowhere";
}

TEST_F(EditorPageSearch, AFileSystemErrorCountsAsMissingAndTheSearchGoesOn) {
    // A link loop where the bundle's Resources folder should be: looking there fails
    // with an error that is not "absent".
    fs::create_directories(root / "d/Contents/x86_64-linux");
    fs::create_symlink(root / "d/Contents/Resources", root / "d/Contents/Resources");
    Touch("d/Contents/x86_64-linux/web/index.html");
    EXPECT_EQ(Search("d/Contents/x86_64-linux/Cranzel.so"), (root / "d/Contents/x86_64-linux/web/index.html").string());
}

TEST_F(EditorPageSearch, AModulePathOverTheSystemLimitFindsNothingAndIsShownCut) {
    std::string longPath = root.string();
    while (longPath.size() <= PATH_MAX) longPath += "/" + std::string(200, 'd');
    longPath += "/Cranzel.so";
    EXPECT_EQ(FindEditorPageFor(longPath), "");

    const std::string page = FallbackPageHtml(longPath);
    EXPECT_EQ(page.size(), kFallbackPageBufferBytes - 1);
    EXPECT_EQ(page.rfind(kFallbackStart, 0), 0u);
}

TEST(EditorPage, WithoutAPublishedModuleTheHostApplicationIsTheStart) {
    const EditorPageLocation location = FindEditorPage();
    EXPECT_EQ(location.modulePath, fs::read_symlink("/proc/self/exe").string());
    EXPECT_EQ(location.pagePath, "") << "no page lies beside the test program";
    EXPECT_EQ(FindEditorPageFor(""), "") << "no module path, no folder to look in";
}

TEST(FallbackPage, NamesTheModuleInsideTheTemplate) {
    EXPECT_EQ(FallbackPageHtml("/home/ana/.vst3/Cranzel.so"),
              kFallbackStart +
                  "<h3>CRANZEL: no se encontr&oacute; la interfaz</h3><p>Este plugin se carg&oacute; desde:<br>"
                  "<code>/home/ana/.vst3/Cranzel.so</code></p><p>Falta la carpeta "
                  "<code>Contents\\Resources\\web</code>. Carg&aacute; el bundle completo <code>Cranzel.vst3</code> "
                  "(carpeta), no el binario suelto.</p></body>");
    EXPECT_NE(FallbackPageHtml("").find("<code></code>"), std::string::npos);
}

TEST(FallbackPage, TheModulePathCannotCarryMarkup) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    const Case cases[] = {
        {"plain/path-1.so", "plain/path-1.so"},
        {"a&b", "a&amp;b"},
        {"<title>INJECTED</title>", "&lt;title&gt;INJECTED&lt;/title&gt;"},
        {"<img src=x onerror=\"document.title='INJECTED'\">",
         "&lt;img src=x onerror=&quot;document.title=&#39;INJECTED&#39;&quot;&gt;"},
        {"&amp;", "&amp;amp;"},
        {"caf\xc3\xa9 %s %n", "caf\xc3\xa9 %s %n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeHtml(c.text), c.escaped);
        const std::string page = FallbackPageHtml(std::string("/plugins/") + c.text + "/Cranzel.so");
        EXPECT_NE(page.find(std::string("<code>/plugins/") + c.escaped + "/Cranzel.so</code>"), std::string::npos)
            << page;
    }
}

}  // namespace
}  // namespace cranzel::test
