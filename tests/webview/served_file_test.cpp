// Which file answers a page request: only regular files inside the page's folder.

#include "served_file.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace cranzel::test {
namespace {

using webview::ContentTypeFor;
using webview::ResolveServedFile;

// Lays out a page folder with files outside it and links pointing both ways, so a request can be
// judged by the file it really reaches and not by its spelling.
class ServedFile : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here returns from SetUp and gtest then skips the test body, so no
        // request is resolved against a half-built tree.
        ASSERT_TRUE(folder_.Valid());
        web = scratch / "web";
        std::filesystem::create_directories(web / "lib");
        // The name starts with the same letters as "web", so a plain string-prefix test of the
        // folder would wrongly accept it.
        std::filesystem::create_directories(scratch / "webby");
        std::ofstream(web / "index.html") << "<p>";
        std::ofstream(web / "lib" / "a b.mjs") << "export {}";
        std::ofstream(scratch / "secret.txt") << "secret";
        std::ofstream(scratch / "webby" / "x.txt") << "next door";
        std::filesystem::create_symlink(scratch / "secret.txt", web / "out.txt");
        // A directory link: "up/secret.txt" names a path below web, yet leads to secret.txt beside
        // it.
        std::filesystem::create_symlink(scratch, web / "up");
        std::filesystem::create_symlink(web / "index.html", web / "lib" / "alias.html");
    }

    // Must stay declared before scratch, which is initialised from it; members are built in
    // declaration order.
    ScratchFolder folder_{"cranzel-served"};
    const std::filesystem::path scratch = folder_.Path();
    std::filesystem::path web;
};

TEST_F(ServedFile, ServesOnlyRegularFilesWhoseRealPathIsInsideTheFolder) {
    struct Case {
        const char* request;
        int status;
        const char* servedRelative;  // to the folder, when served
    };
    // Escapes are decoded before the path is judged: "/%2e%2e/secret.txt" becomes "/../secret.txt"
    // and gets 403. An existing target outside the folder gives 403, a directory or missing file
    // 404, and a malformed escape ("%zz", a cut "%2") or an encoded NUL 400.
    for (const Case& c :
         {Case{"/index.html", 200, "index.html"}, Case{"/lib/a%20b.mjs", 200, "lib/a b.mjs"},
          Case{"/lib/alias.html", 200, "index.html"},  // a link that stays inside
          Case{"//index.html", 200, "index.html"}, Case{"/lib/../index.html", 200, "index.html"},
          Case{"/../secret.txt", 403, nullptr}, Case{"/..%2fsecret.txt", 403, nullptr},
          Case{"/%2e%2e/secret.txt", 403, nullptr},
          Case{"/../webby/x.txt", 403, nullptr},  // a sibling sharing the prefix
          Case{"/out.txt", 403, nullptr}, Case{"/up/secret.txt", 403, nullptr}, Case{"/", 404, nullptr},
          Case{"/lib", 404, nullptr}, Case{"/missing.html", 404, nullptr}, Case{"/bad%zzescape", 400, nullptr},
          Case{"/cut%2", 400, nullptr}, Case{"/nul%00.html", 400, nullptr}}) {
        const webview::ServedFile served = ResolveServedFile(web.string(), c.request);
        EXPECT_EQ(served.status, c.status) << c.request;
        // Only the 200 rows name a path. For "/lib/alias.html" it is the link's target,
        // index.html, so the result carries the resolved path.
        if (c.servedRelative) {
            EXPECT_EQ(served.path, (web / c.servedRelative).string()) << c.request;
        }
    }
}

TEST_F(ServedFile, AnEmptyOrMissingFolderServesNothing) {
    EXPECT_EQ(ResolveServedFile("", "/index.html").status, 404);
    EXPECT_EQ(ResolveServedFile((scratch / "nowhere").string(), "/index.html").status, 404);
    // A link to the folder is served like the folder itself.
    std::filesystem::create_symlink(web, scratch / "link-to-web");
    EXPECT_EQ(ResolveServedFile((scratch / "link-to-web").string(), "/index.html").status, 200);
}

TEST(ContentType, FollowsTheExtensionWhateverItsCase) {
    struct Case {
        const char* name;
        const char* type;
    };
    // Besides letter case (app.MJS), the rows cover where an extension may start: the dot in
    // "dir.v2/README" belongs to the directory, so that file counts as having none and gets the
    // fallback type.
    for (const Case& c :
         {Case{"index.html", "text/html"}, Case{"app.js", "text/javascript"}, Case{"app.MJS", "text/javascript"},
          Case{"style.css", "text/css"}, Case{"data.json", "application/json"}, Case{"icon.svg", "image/svg+xml"},
          Case{"knob.png", "image/png"}, Case{"font.woff2", "font/woff2"},
          Case{"dir.v2/README", "application/octet-stream"}, Case{"archive", "application/octet-stream"},
          Case{"x.unknown", "application/octet-stream"}})
        EXPECT_STREQ(ContentTypeFor(c.name), c.type) << c.name;
}

}  // namespace
}  // namespace cranzel::test
