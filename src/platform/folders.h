#pragma once
// The user's folders the plug-in uses: where downloads land when nobody chooses their
// place, and the vendor's folders in the user's data (where the web view keeps its
// cookies, storage and caches). Paths are UTF-8, without a trailing separator.

#include <string>
#include <string_view>

namespace cranzel::platform {

// [ui] The user's desktop folder; empty when it cannot be found.
std::string DesktopFolder();

// [any thread] The folder `name` inside the vendor's folder `vendorFolder` of the
// user's data, shared by every host process of the same user: on Windows the roaming
// application data folder + "\<vendorFolder>\<name>"; on Linux $XDG_DATA_HOME (when
// set to an absolute path, else ~/.local/share) + "/<vendorFolder>/<name>". Empty
// when the base folder cannot be found. Creates nothing.
std::string UserDataFolder(std::string_view vendorFolder, std::string_view name);

}  // namespace cranzel::platform
