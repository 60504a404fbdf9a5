#include "platform/desktop_folder.h"

#include <cstdlib>
#include <fstream>
#include <string_view>

#include "platform/linux_home_folder.h"

namespace cranzel::platform {

namespace {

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

}  // namespace cranzel::platform
