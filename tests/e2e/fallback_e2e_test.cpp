// A bundle without its web folder shows the fallback page, which names the folder
// the plug-in was loaded from. Folder names can hold markup; here they hold a title
// element and two scripts, each of which would rename the page "INJECTED" if the
// path went into the page as markup.

#include "e2e_fixture.h"

namespace cranzel::test {
namespace {

constexpr uint32_t kFallbackBackground = 0x222222;
constexpr uint32_t kFallbackText = 0xeeeeee;

// Three folder levels, since a folder name cannot hold a slash: together the path
// reads <title>INJECTED</title><script>...</script><img ... onerror=...>.
const char* const kMarkupFolders =
    "<title>INJECTED<"
    "/title><script>document.title='INJECTED'<"
    "/script><img src=x onerror=\"document.title='INJECTED'\">";

TEST_F(EditorEndToEnd, TheFallbackPageShowsTheModulePathAsText) {
    const std::filesystem::path bundle = CopyBundle(std::nullopt, kMarkupFolders);
    ASSERT_NE(bundle.string().find("<title>INJECTED</title><script>"), std::string::npos);
    ASSERT_TRUE(StartHost(bundle));
    ASSERT_TRUE(Open());

    const auto isBackground = [](uint32_t p) { return NearColour(p, kFallbackBackground, 4); };
    const auto isText = [](uint32_t p) { return NearColour(p, kFallbackText, 24); };
    const ScreenImage shot = Screenshot("fallback", [&](const ScreenImage& image) {
        return image.Count(isBackground) > image.Width() * image.Height() / 2 && image.Count(isText) > 500;
    });
    ASSERT_FALSE(shot.Empty());
    EXPECT_GT(shot.Count(isBackground), shot.Width() * shot.Height() / 2) << "the fallback page is shown";
    EXPECT_GT(shot.Count(isText), 500) << "with its text";

    // The page has been parsed and painted: an injected title element or script would
    // have renamed it by now, and an image's error handler runs soon after. Nothing
    // announces that something did not happen, so the name is watched for a while.
    EXPECT_FALSE(WaitForTitle([](const std::string& title) { return title.find("INJECTED") != std::string::npos; },
                              std::chrono::milliseconds(1500)))
        << "markup from the module path ran in the page: " << Title();
}

}  // namespace
}  // namespace cranzel::test
