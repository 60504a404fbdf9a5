#pragma once
// Where the browser keeps the user's cookies, storage and caches: one folder inside
// the vendor's folder of the user's data (platform/folders.h), shared by every
// instance in every host process of the same user, on Windows below the roaming
// application data, on Linux below $XDG_DATA_HOME or ~/.local/share. What the browser
// kept there is found again only under the same names, so they never change.

#include <string>

#include "platform/folders.h"

namespace cranzel::platform {

// The vendor's folder in the user's data, and the browser's folder inside it.
inline constexpr const char* kVendorFolder = "orlinvex";
inline constexpr const char* kWebViewDataFolder = "WebViewCache";

// [any thread] The browser's user data folder; empty when the user's data folder
// cannot be found. Creates nothing.
inline std::string WebViewUserDataFolder() { return UserDataFolder(kVendorFolder, kWebViewDataFolder); }

}  // namespace cranzel::platform
