#pragma once
// The Cranzel plug-in's answers to its editor's browser, whichever format binding the
// plug-in class sits on (effect/cranzel_plugin.h forwards its download hooks here).
// The scope request is the scope feed's (effect/scope_feed.h), the startup step the
// editor bootstrap's (editor/editor_bootstrap.h).

#include <string>

namespace cranzel {

class IEditorDelegate;

// [ui] Whether the page may download a file of `mimeType`: every type but "text/html"
// (exactly). Downloads are saved where the browser proposes.
bool CranzelAllowsDownloadOfType(const std::string& mimeType);
// [ui] The page learns a download's result under kMsgTagDownloadResult: the path it
// was saved at, or no data (null `savedPath`) when it failed.
void SendCranzelDownloadResult(IEditorDelegate& editor, const std::string* savedPath);

}  // namespace cranzel
