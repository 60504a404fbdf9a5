// Finding the editor page around the module file, and the page shown when there is
// none: which candidate wins, what counts as found, file-system errors on the way,
// and a module path that cannot inject markup into the fallback page.

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "editor/editor_bootstrap.h"
#include "page_search_fixture.h"
#include "framework/utf8_path.h"
#include "process_environment.h"

namespace cranzel::test {
namespace {
namespace fs = std::filesystem;

// Lays out modules and pages below a scratch root, hands a module path to the page search and
// compares the path that comes back, then checks the page built when there is nothing to show.
// Paths cross as UTF-8 text, and an empty string means no page. Each fixture test gets a fresh
// root and must have its files in place before it searches; the FallbackPage tests work on strings
// alone.
const std::string kFallbackStart = "<body style='font-family:sans-serif;background:#222;color:#eee;padding:16px'>";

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
        // Without this the pages of earlier cases would stay, and the last case would find the
        // bundle page instead of nothing.
        fs::remove_all(root / "Cranzel.vst3");
        Touch(kBundleModule);
        for (const fs::path& page : c.pages) Touch(page);
        // An empty path joined to the root gives the root with a trailing separator, not an empty
        // path, so the case without a page is kept apart.
        EXPECT_EQ(Search(kBundleModule), c.expected.empty() ? fs::path() : root / c.expected);
    }
}

TEST_F(EditorPageSearch, ALooseModuleFindsTheWebFolderBesideIt) {
    Touch("plugins/Cranzel.so");
    Touch("plugins/web/index.html");
    EXPECT_EQ(Search("plugins/Cranzel.so"), root / "plugins/web/index.html");
}

TEST_F(EditorPageSearch, AFolderNamedLikeThePageCounts) {
    fs::create_directories(root / "a/Contents/Resources/web/index.html");  // a folder named index.html
    // The module is never created here, so the page has to be found from the folders in its path
    // alone.
    EXPECT_EQ(Search("a/Contents/x86_64-linux/Cranzel.so"), root / "a/Contents/Resources/web/index.html");
}

TEST_F(EditorPageSearch, AFolderOutsideTheAsciiRangeIsFound) {
    // UTF-8 throughout: "José", a dash and CJK characters in the user's folder.
    const fs::path user = PathFromUtf8("Jos\xC3\xA9 \xE2\x80\x94 \xE6\x97\xA5\xE6\x9C\xAC");
    const fs::path page = Touch(user / kBundlePage);
    Touch(user / kBundleModule);
    EXPECT_EQ(Search(user / kBundleModule), page);
    EXPECT_EQ(PathFromUtf8(FindEditorPageFor(Utf8FromPath(root / user / kBundleModule))), page);
}

TEST_F(EditorPageSearch, TextThatIsNotUtf8FindsNothing) {
    // The bytes FF and FE occur in no UTF-8 sequence, so this text cannot become a path; the
    // answer is the empty string, as for a missing page.
    EXPECT_EQ(FindEditorPageFor(Utf8FromPath(root) + "/\xFF\xFE/Contents/x86_64-linux/Cranzel.so"), "");
}

TEST_F(EditorPageSearch, AModulePathOverTheSystemLimitFindsNothingAndIsShownCut) {
    std::string longPath = root.string();
    // Beyond every system's path limit (Linux's PATH_MAX is 4096) and the page's buffer.
    while (longPath.size() <= 4096) longPath += "/" + std::string(200, 'd');
    // The loop adds 201 characters a time, each folder name staying below the usual limit of 255,
    // so only the path as a whole is too long.
    longPath += "/Cranzel.so";
    EXPECT_EQ(FindEditorPageFor(longPath), "");

    const std::string page = FallbackPageHtml(longPath);
    // The last byte of the buffer holds the terminating null, so a cut page is one byte shorter
    // than the buffer.
    EXPECT_EQ(page.size(), kFallbackPageBufferBytes - 1);
    EXPECT_EQ(page.rfind(kFallbackStart, 0), 0u);
}

TEST(EditorPage, WithoutAPublishedModuleTheHostApplicationIsTheStart) {
    const EditorPageLocation location = FindEditorPage();
    EXPECT_EQ(PathFromUtf8(location.modulePath), ProgramPath());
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
    // An ampersand is escaped even where it already begins an entity, so the browser shows the
    // path as it was written. The last case has percent signs that must come through as text, not
    // act as a printf format, and UTF-8 bytes that stay as they are.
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
