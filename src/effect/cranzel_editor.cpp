/*
 * Stateless helpers behind the plug-in's download hooks: one filters by type, the other messages
 * the page.
 */
#include "effect/cranzel_editor.h"

#include "editor/message_tags.h"
#include "framework/editor_delegate.h"

namespace cranzel {
namespace {

constexpr const char* kRefusedDownloadType = "text/html";

}  // namespace

bool CranzelAllowsDownloadOfType(const std::string& mimeType) { return mimeType != kRefusedDownloadType; }

void SendCranzelDownloadResult(IEditorDelegate& editor, const std::string* savedPath) {
    // The size excludes the terminating null: "/a.wav" goes as 6 bytes, so length comes from the
    // size.
    if (savedPath)
        editor.SendDataToEditor(kMsgTagDownloadResult, static_cast<int>(savedPath->size()), savedPath->data());
    else
        editor.SendDataToEditor(kMsgTagDownloadResult, 0, nullptr);
}

}  // namespace cranzel
