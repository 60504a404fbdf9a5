// Navigation decisions: the page address of a file path, the owner's refusals, failed
// loads, and new-window requests handed to the desktop (web addresses only).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "browser_fixture.h"

namespace cranzel::test {
namespace {

using namespace std::chrono_literals;

class Navigation : public BrowserTest {
protected:
    void SetUp() override {
        BrowserTest::SetUp();
        if (IsSkipped()) return;
        WriteStandardPage();
        WriteFile("second.html", "<body>second</body>");
        ASSERT_TRUE(OpenAndWaitReady());
    }

    // Refuses every navigation, so that only the address asked about is seen.
    std::string AddressAskedFor(const std::string& path) {
        view->allowNavigation = [](const std::string&) { return false; };
        view->events.clear();
        view->NavigateToFile(path);
        WaitFor([&] { return view->Count("navigation") == 1; });
        const auto asked = view->Texts("navigation");
        return asked.empty() ? std::string() : asked.front();
    }
};

TEST_F(Navigation, AFilePathBecomesThePageAddressOfItsFileName) {
    struct Case {
        const char* path;
        const char* address;
    };
    for (const Case& c : {Case{"/opt/b/web/index.html", "cranzel://cranzel.example/index.html"},
                          Case{"C:\\b\\web\\index.html", "cranzel://cranzel.example/index.html"},
                          Case{"index.html", "cranzel://cranzel.example/index.html"},
                          Case{"/b/web/sub dir/page.html", "cranzel://cranzel.example/page.html"}})
        EXPECT_EQ(AddressAskedFor(c.path), c.address) << c.path;
}

TEST_F(Navigation, ARefusedNavigationIsCancelledAndTheOldPageStays) {
    ASSERT_TRUE(Navigate());
    view->allowNavigation = [](const std::string& url) { return url.find("second") == std::string::npos; };
    view->events.clear();
    Evaluate("location.href = 'second.html'; 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("navigation") == 1; }));
    EXPECT_EQ(view->Texts("navigation").front(), "cranzel://cranzel.example/second.html");
    // Answered and cancelled: the page is still the first one and nothing loaded.
    EXPECT_EQ(Evaluate("location.pathname"), "\"/index.html\"");
    EXPECT_EQ(Evaluate("document.getElementById('out').textContent"), "\"page\"");
    EXPECT_EQ(view->Count("loaded"), 0);
}

TEST_F(Navigation, OnlySuccessfulNavigationsRaisePageLoaded) {
    ASSERT_TRUE(Navigate());
    view->events.clear();
    view->NavigateToFile((folder / "second.html").string());
    ASSERT_TRUE(WaitFor([&] { return view->Count("loaded") == 1; }));
    // A scheme that nothing serves fails; the next good one loads again.
    Evaluate("location.href = 'nowhere-scheme://x/'; 0");
    ASSERT_TRUE(WaitFor([&] { return view->Count("navigation") == 2; }));
    ASSERT_TRUE(Navigate());
    EXPECT_EQ(view->Count("loaded"), 2);
}

TEST_F(Navigation, NewWindowsOpenOnlyWebAddressesOnTheDesktop) {
    // A stand-in for the desktop's opener, found first on PATH, that notes its argument.
    const std::filesystem::path bin = scratch / "bin";
    const std::filesystem::path opened = scratch / "opened.txt";
    std::filesystem::create_directories(bin);
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
    chmod((bin / "xdg-open").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
    setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
    view->CloseBrowser();
    ASSERT_TRUE(OpenAndWaitReady());  // the helper takes PATH at its start
    ASSERT_TRUE(Navigate());

    auto openedText = [&] {
        std::ifstream file(opened);
        return std::string(std::istreambuf_iterator<char>(file), {});
    };
    for (const char* refused : {"mailto:someone@cranzel.example", "file:///etc/passwd", "javascript:alert(1)",
                                "cranzel://cranzel.example/second.html", "ftp://cranzel.example/x"})
        Evaluate(std::string("window.open('") + refused + "'); 0");
    Evaluate("window.open('https://cranzel.example/docs?a=1&b=2', '_blank'); 0");
    ASSERT_TRUE(WaitFor([&] { return !openedText().empty(); }));
    EXPECT_EQ(openedText(), "https://cranzel.example/docs?a=1&b=2\n");
    // No browser window of its own came up, and the page stayed.
    EXPECT_EQ(parent->Children().size(), 1u);
    EXPECT_EQ(Evaluate("location.pathname"), "\"/index.html\"");
    setenv("PATH", path.c_str(), 1);
}

}  // namespace
}  // namespace cranzel::test
