// Folders the web view host uses: the shared user data folder and the desktop folder
// of the default download place.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "webview/web_view.h"
#include "platform/folders.h"
#include "webview/browser_data_folder.h"

namespace cranzel::test {
namespace {

// Sets environment variables for one scope and puts the old values back.
class ScopedEnvironment {
public:
    // A null `value` unsets the variable, which is a different state from setting it to an empty
    // string.
    void Set(const char* name, const char* value) {
        // Only the first call for a name records its value, so after several calls for one name
        // the destructor still restores what was there before this object.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // The text is copied because a later setenv may invalidate the pointer getenv
            // returned; nullopt records that the variable was unset.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(WebViewUserDataFolder, FollowsXdgDataHomeElseTheHomeFolder) {
    struct Case {
        const char* dataHome;
        const char* expected;
    };
    // A trailing slash must not double up in the result, and a relative or empty value counts as
    // unset: all three fall back to .local/share under HOME.
    for (const Case& c : {Case{"/data/home", "/data/home/orlinvex/WebViewCache"},
                          Case{"/data/home/", "/data/home/orlinvex/WebViewCache"},
                          Case{"relative/ignored", "/home/user/.local/share/orlinvex/WebViewCache"},
                          Case{"", "/home/user/.local/share/orlinvex/WebViewCache"},
                          Case{nullptr, "/home/user/.local/share/orlinvex/WebViewCache"}}) {
        // Declared inside the loop, so each case's variables are put back before the next case
        // starts.
        ScopedEnvironment environment;
        environment.Set("HOME", "/home/user");
        environment.Set("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(platform::WebViewUserDataFolder(), c.expected) << (c.dataHome ? c.dataHome : "(unset)");
    }
}

TEST(DesktopFolder, ComesFromUserDirsElseHomeDesktop) {
    const std::filesystem::path config = std::filesystem::temp_directory_path() / "cranzel-user-dirs-test";
    std::filesystem::create_directories(config);
    struct Case {
        const char* userDirs;  // nullptr: no file
        const char* expected;
    };
    // `$HOME` in the file expands to the value set below, so the first case gives
    // /home/user/Schreibtisch; a relative entry is passed over for Desktop in the home folder.
    for (const Case& c :
         {Case{"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", "/home/user/Schreibtisch"},
          Case{"# a comment\nXDG_DESKTOP_DIR=\"/mnt/desk/\"\n", "/mnt/desk"},
          Case{"XDG_DESKTOP_DIR=\"relative\"\n", "/home/user/Desktop"}, Case{nullptr, "/home/user/Desktop"}}) {
        // Clears the previous case's file; otherwise the nullptr case would read the relative
        // entry instead of finding no file.
        std::filesystem::remove(config / "user-dirs.dirs");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // DesktopFolder looks for it.
        if (c.userDirs) std::ofstream(config / "user-dirs.dirs") << c.userDirs;
        ScopedEnvironment environment;
        environment.Set("HOME", "/home/user");
        environment.Set("XDG_CONFIG_HOME", config.c_str());
        EXPECT_EQ(platform::DesktopFolder(), c.expected) << (c.userDirs ? c.userDirs : "(no file)");
    }
    std::filesystem::remove_all(config);
}

TEST(WebViewDownloads, WithoutAnOwnerChoiceGoToTheDesktopUnderTheProposedName) {
    ScopedEnvironment environment;
    environment.Set("HOME", "/home/user");
    // With no user-dirs.dirs to read there, the desktop folder is Desktop under HOME, whatever the
    // machine running the test has configured.
    environment.Set("XDG_CONFIG_HOME", "/nonexistent-config");
    IWebView plain;
    struct Case {
        const char* proposed;
        const char* expected;
    };
    // Only the last component of the proposal is kept; one ending in a slash has none, so the name
    // becomes "download".
    for (const Case& c : {Case{"/home/user/Downloads/scope.zip", "/home/user/Desktop/scope.zip"},
                          Case{"scope.zip", "/home/user/Desktop/scope.zip"},
                          Case{"/home/user/Downloads/", "/home/user/Desktop/download"}}) {
        std::string chosen;
        plain.ChooseDownloadPath(c.proposed, chosen);
        EXPECT_EQ(chosen, c.expected) << c.proposed;
    }
    // A plain IWebView lets navigation through but refuses this download type and keeps developer
    // tools off.
    EXPECT_TRUE(plain.AllowNavigation("https://cranzel.example/"));
    EXPECT_FALSE(plain.AllowDownloadOfType("application/zip"));
    EXPECT_FALSE(plain.DevToolsEnabled());
}

}  // namespace
}  // namespace cranzel::test
