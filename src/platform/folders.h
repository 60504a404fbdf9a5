#pragma once
// The user's desktop folder, where downloads land when nobody chooses their place.

#include <string>

namespace cranzel::platform {

// [ui] The desktop folder without a trailing separator; empty when it cannot be found.
std::string DesktopFolder();

}  // namespace cranzel::platform
