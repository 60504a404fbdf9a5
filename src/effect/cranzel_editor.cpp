// The Cranzel class's side of its editor: the startup step that shows the page, the
// scope request and the answers to the browser's download questions.

#include <string>

#include "editor/editor_bootstrap.h"
#include "effect/cranzel.h"
#include "effect/scope_feed.h"

namespace cranzel {
namespace {

constexpr const char* kRefusedDownloadType = "text/html";

}  // namespace

void Cranzel::InstallEditorStartup() {
    SetEditorStartupCallback([this] { RunEditorStartup(*this); });
}

bool Cranzel::HandleEditorMessage(int msgTag, int, int, const void*) { return AnswerScopeRequest(*this, dsp_, msgTag); }

bool Cranzel::AllowDownloadOfType(const std::string& mimeType) { return mimeType != kRefusedDownloadType; }

void Cranzel::ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) { localPath = proposedPath; }

void Cranzel::OnDownloadFinished(const std::string& path) {
    SendDataToEditor(kMsgTagDownloadResult, static_cast<int>(path.size()), path.data());
}

void Cranzel::OnDownloadFailed(const std::string&) { SendDataToEditor(kMsgTagDownloadResult, 0, nullptr); }

}  // namespace cranzel
