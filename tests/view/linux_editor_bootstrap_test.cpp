// The page search through symbolic links, which only Linux file systems offer hosts
// as a matter of course.

#include <gtest/gtest.h>

#include "page_search_fixture.h"

namespace cranzel::test {
namespace {

TEST_F(EditorPageSearch, LinksAreFollowed) {
    const fs::path target = Touch("elsewhere/page.html");
    fs::create_directories(root / "b/Contents/Resources/web");
    fs::create_symlink(target, root / "b/Contents/Resources/web/index.html");
    EXPECT_EQ(Search("b/Contents/x86_64-linux/Cranzel.so"), root / "b/Contents/Resources/web/index.html");

    fs::create_directories(root / "c/Contents/Resources/web");
    fs::create_symlink(root / "nowhere.html", root / "c/Contents/Resources/web/index.html");
    EXPECT_EQ(Search("c/Contents/x86_64-linux/Cranzel.so"), fs::path()) << "a dangling link leads nowhere";
}

TEST_F(EditorPageSearch, AFileSystemErrorCountsAsMissingAndTheSearchGoesOn) {
    // A link loop where the bundle's Resources folder should be: looking there fails
    // with an error that is not "absent".
    fs::create_directories(root / "d/Contents/x86_64-linux");
    fs::create_symlink(root / "d/Contents/Resources", root / "d/Contents/Resources");
    Touch("d/Contents/x86_64-linux/web/index.html");
    EXPECT_EQ(Search("d/Contents/x86_64-linux/Cranzel.so"), root / "d/Contents/x86_64-linux/web/index.html");
}

}  // namespace
}  // namespace cranzel::test
