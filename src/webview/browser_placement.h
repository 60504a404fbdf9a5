#pragma once
// What the BrowserHost of every platform computes alike, whatever browser it drives:
// the browser's rectangle and zoom from the editor's logical coordinates, and where
// the page of a file path is served.

#include <cstddef>
#include <string>
#include <string_view>

#include "webview/browser_host.h"

namespace cranzel::platform {

// The page's folder is served under this host name of the reserved example domain,
// the same in every instance.
inline constexpr std::string_view kPageHostName = "cranzel.example";
// The longest page address, its terminating zero included.
inline constexpr std::size_t kMaxPageAddressBytes = 2048;

struct BrowserPlacement {
    BrowserBounds bounds;  // physical pixels of the parent window
    float zoom = 1.0f;     // one CSS pixel of the page is one logical pixel
};

// [any thread] The browser's rectangle for logical coordinates at `scale`: each edge
// the single-precision ceiling of its scaled value (kept inside int32), right and
// bottom one pixel beyond. An unusable scale counts as 1.
BrowserPlacement PlaceBrowser(float x, float y, float width, float height, float scale);

struct PageLocation {
    std::string folder;   // served under kPageHostName; empty for a bare file name
    std::string address;  // <scheme>://<host>/<file>, cut to kMaxPageAddressBytes
};

// [any thread] Where the page of the file at `path` is served under `scheme`. Either
// separator counts, so a path of the other platform's spelling still splits.
PageLocation LocatePage(std::string_view scheme, const std::string& path);

}  // namespace cranzel::platform
