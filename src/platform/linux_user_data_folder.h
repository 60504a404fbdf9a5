#pragma once
// Where the web view keeps its cookies, storage and caches.

#include <string>

namespace cranzel::platform {

// [any thread] $XDG_DATA_HOME (when set to an absolute path, else ~/.local/share) +
// "/orlinvex/WebViewCache". Every instance in every host process of the same user
// shares this folder. Empty when no home folder can be found. Creates nothing.
std::string WebViewUserDataFolder();

}  // namespace cranzel::platform
