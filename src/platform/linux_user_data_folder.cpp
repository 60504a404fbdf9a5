/*
 * Builds the web view's data path as text, from an absolute XDG_DATA_HOME or else from the home
 * folder.
 */
#include "platform/linux_user_data_folder.h"

#include <cstdlib>

#include "platform/linux_home_folder.h"

namespace cranzel::platform {

std::string WebViewUserDataFolder() {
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
    // XDG_DATA_HOME=/data// is trimmed to /data and gives /data/orlinvex/WebViewCache.
    return base + "/orlinvex/WebViewCache";
}

}  // namespace cranzel::platform
