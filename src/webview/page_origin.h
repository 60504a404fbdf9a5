#pragma once
// What the editor's browser may show and whom it may hear, on every platform alike:
// the page's own origin (<scheme>://<page host>, the page host of
// webview/browser_placement.h) and the empty documents frames start with. Anything
// else would put content the plug-in did not ship where the page's messages set
// parameters, so every platform's BrowserHost refuses navigations elsewhere and
// messages from elsewhere.

#include <string_view>

namespace cranzel::platform {

// [any thread] Whether `uri` belongs to the page's origin under `scheme`: the origin
// itself, an address below it, or a blob the page made (blob:<scheme>://<host>/...).
// The scheme and host are compared as the browser reports them (lower case).
bool IsPageAddress(std::string_view scheme, std::string_view uri);

// [any thread] Whether a frame of the editor may be navigated to `uri`: an address of
// the page's origin under `scheme`, or the empty document a frame starts with
// (about:blank, about:srcdoc).
bool MayShowInEditor(std::string_view scheme, std::string_view uri);

}  // namespace cranzel::platform
