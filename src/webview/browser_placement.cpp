/*
 * Turns logical editor coordinates into clamped integer edges, and a file path into a page
 * address, as pure computations that keep no state between calls.
 */
#include "webview/browser_placement.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace cranzel::platform {
namespace {

int32_t ScaledEdge(float value) {
    const float edge = std::ceil(value);
    // NaN compares false with both limits below, so without this test it would reach the cast,
    // which is undefined for it.
    if (std::isnan(edge)) return 0;
    if (edge <= static_cast<float>(INT32_MIN)) return INT32_MIN;
    // INT32_MAX as a float rounds up to 2147483648, one past the range, so >= is needed to keep
    // that value from the cast.
    if (edge >= static_cast<float>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(edge);
}

int32_t PlusOne(int32_t edge) { return edge == INT32_MAX ? edge : edge + 1; }

}  // namespace

BrowserPlacement PlaceBrowser(float x, float y, float width, float height, float scale) {
    // Usable: positive and finite, the rule of the editor's own scale (framework/editor_scale.h).
    const float s = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
    BrowserPlacement placement;
    placement.bounds.left = ScaledEdge(s * x);
    placement.bounds.top = ScaledEdge(s * y);
    // At scale 1.5, x 10 and width 101 give 166.5, raised to 167 and stored as 168.
    placement.bounds.right = PlusOne(ScaledEdge(s * (x + width)));
    placement.bounds.bottom = PlusOne(ScaledEdge(s * (y + height)));
    placement.zoom = s;
    return placement;
}

PageLocation LocatePage(std::string_view scheme, const std::string& path) {
    const auto separator = path.find_last_of("/\\");
    PageLocation location;
    if (separator != std::string::npos) location.folder = path.substr(0, separator);
    const std::string file = separator == std::string::npos ? path : path.substr(separator + 1);
    location.address = std::string(scheme) + "://" + std::string(kPageHostName) + "/" + file;
    if (location.address.size() > kMaxPageAddressBytes - 1) location.address.resize(kMaxPageAddressBytes - 1);
    return location;
}

}  // namespace cranzel::platform
