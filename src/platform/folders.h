#pragma once
// The user's folders the plug-in uses: where downloads land when nobody chooses their
// place, and where the web view keeps its cookies, storage and caches. Paths are
// UTF-8, without a trailing separator.

#include <string>

namespace cranzel::platform {

// [ui] The user's desktop folder; empty when it cannot be found.
std::string DesktopFolder();

// [any thread] The web view's user data folder, shared by every instance in every
// host process of the same user: on Windows the roaming application data folder +
// "\orlinvex\WebViewCache"; on Linux $XDG_DATA_HOME (when set to an absolute path,
// else ~/.local/share) + "/orlinvex/WebViewCache". Empty when the base folder cannot
// be found. Creates nothing.
std::string WebViewUserDataFolder();

}  // namespace cranzel::platform
