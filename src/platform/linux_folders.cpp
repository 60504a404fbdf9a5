// Linux side of the user's folders: the XDG base and user directories under the home
// folder.

#include "platform/folders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace cranzel::platform {

namespace {

// $HOME when it is an absolute path, else the password database's entry for this
// user (hosts started by services may lack HOME); empty when neither knows.
std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    const long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/')
        return found->pw_dir;
    return {};
}

// The XDG_DESKTOP_DIR line of user-dirs.dirs: XDG_DESKTOP_DIR="$HOME/Desktop" or an
// absolute path in quotes. Anything else is not a desktop folder.
std::string DesktopFromUserDirs(const std::string& configFile, const std::string& home) {
    std::ifstream file(configFile);
    std::string line;
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=\"";
    while (std::getline(file, line)) {
        if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
        if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
        if (value.empty() || value.front() != '/') return {};
        return value;
    }
    return {};
}

}  // namespace

std::string DesktopFolder() {
    const std::string home = HomeFolder();
    if (home.empty()) return {};
    std::string config;
    if (const char* configHome = std::getenv("XDG_CONFIG_HOME"); configHome && configHome[0] == '/')
        config = configHome;
    else
        config = home + "/.config";
    std::string desktop = DesktopFromUserDirs(config + "/user-dirs.dirs", home);
    if (desktop.empty()) desktop = home + "/Desktop";
    while (desktop.size() > 1 && desktop.back() == '/') desktop.pop_back();
    return desktop;
}

std::string UserDataFolder(std::string_view vendorFolder, std::string_view name) {
    std::string base;
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* dataHome = std::getenv("XDG_DATA_HOME"); dataHome && dataHome[0] == '/') {
        base = dataHome;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    while (base.size() > 1 && base.back() == '/') base.pop_back();
    return base + "/" + std::string(vendorFolder) + "/" + std::string(name);
}

}  // namespace cranzel::platform
