/*
 * Decides by exact text comparison, peeling the scheme, separator and host off the front of an
 * address in turn.
 */
#include "webview/page_origin.h"

#include "webview/browser_placement.h"

namespace cranzel::platform {

bool IsPageAddress(std::string_view scheme, std::string_view uri) {
    if (uri.substr(0, 5) == "blob:") uri.remove_prefix(5);
    if (uri.substr(0, scheme.size()) != scheme) return false;
    uri.remove_prefix(scheme.size());
    if (uri.substr(0, 3) != "://") return false;
    uri.remove_prefix(3);
    if (uri.substr(0, kPageHostName.size()) != kPageHostName) return false;
    uri.remove_prefix(kPageHostName.size());
    // The host must end here: a longer name, or a port as in ":8080", is refused.
    return uri.empty() || uri.front() == '/';
}

bool MayShowInEditor(std::string_view scheme, std::string_view uri) {
    return IsPageAddress(scheme, uri) || uri == "about:blank" || uri == "about:srcdoc";
}

}  // namespace cranzel::platform
