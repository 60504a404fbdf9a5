#pragma once
// The editor's first step once its browser exists: size the browser, find the page
// in the bundle around the module and show it, or show a fallback page that says
// what is missing and where the plug-in was loaded from.
//
// Where the page is looked for, in this order (the first that exists wins; any kind
// of entry counts, links are followed):
//   1. <module folder>/../Resources/web/index.html   the bundle's Contents/Resources/web
//   2. <module folder>/web/index.html                a web folder beside a loose module
// A candidate the file system cannot answer for (no access, a name too long, a link
// loop) counts as missing: the search goes on and never fails the editor.
//
// The fallback page names the module's path. A folder name may hold any character,
// markup included, and the page runs inside a browser that can drive the plug-in, so
// the path is HTML-escaped before it goes in.
//
// Threads: everything here runs on the UI thread.

#include <cstddef>
#include <string>
#include <string_view>

#include "editor/message_tags.h"

namespace cranzel {

class WebViewEditorDelegate;

// The fallback page is cut to fit this many bytes, its terminating zero included.
inline constexpr std::size_t kFallbackPageBufferBytes = 4096;

struct EditorPageLocation {
    std::string pagePath;    // UTF-8; empty when no candidate exists
    std::string modulePath;  // the module file the search started from
};

// [any thread] `text` with &, <, >, " and ' replaced by their character references.
std::string EscapeHtml(std::string_view text);

// [any thread] The fallback page naming `modulePath` (escaped), at most
// kFallbackPageBufferBytes - 1 bytes.
std::string FallbackPageHtml(std::string_view modulePath);

// [any thread] The first candidate page that exists for the module at `modulePath`,
// or empty. An empty module path has no candidates.
std::string FindEditorPageFor(const std::string& modulePath);

// [any thread] The search for the module whose handle InitDll published (the host
// application's own file when none was published).
EditorPageLocation FindEditorPage();

// [ui, browser ready] The startup step: browser bounds (0, 0, editor width, editor
// height) at zoom 1, then the page found, else the fallback page. Never throws.
void RunEditorStartup(WebViewEditorDelegate& editor) noexcept;

}  // namespace cranzel
