/*
 * Supplies the default answers to browser events and passes each operation on to the browser host,
 * which holds a reference back to this object.
 */
#include "webview/web_view.h"

#include "platform/folders.h"

namespace cranzel {

IWebView::IWebView() : browserHost_(std::make_unique<BrowserHost>(*this)) {}

// Derived parts are already destroyed here, so a notification raised while closing would reach
// only the defaults below.
IWebView::~IWebView() {
    CloseBrowser();
    browserHost_.reset();
}

void IWebView::OnBrowserReady() {}
void IWebView::OnPageLoaded() {}
void IWebView::OnPageMessage(const std::string&) {}
bool IWebView::AllowNavigation(const std::string&) { return true; }
bool IWebView::AllowDownloadOfType(const std::string&) { return false; }

void IWebView::ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) {
    // Without a separator, npos + 1 wraps to 0 and the whole text is the name; "C:\tmp\a.wav"
    // gives "a.wav".
    std::string fileName = proposedPath.substr(proposedPath.find_last_of("/\\") + 1);
    // These names would point at the folder itself or its parent instead of a file in it.
    if (fileName.empty() || fileName == "." || fileName == "..") fileName = "download";
    const std::string desktop = platform::DesktopFolder();
    // With no desktop folder the whole proposal is kept, not the name worked out above.
    localPath = desktop.empty() ? proposedPath : desktop + "/" + fileName;
}

void IWebView::OnDownloadFinished(const std::string&) {}
void IWebView::OnDownloadFailed(const std::string&) {}
void IWebView::OnDownloadProgress(int64_t, int64_t) {}

void* IWebView::OpenBrowser(void* parent) { return browserHost_->OpenBrowser(parent); }
void IWebView::CloseBrowser() { browserHost_->CloseBrowser(); }
void IWebView::SetBrowserBounds(float x, float y, float width, float height, float scale) {
    browserHost_->SetBrowserBounds(x, y, width, height, scale);
}
void IWebView::NavigateToFile(const std::string& path) { browserHost_->NavigateToFile(path); }
void IWebView::NavigateToHtml(const std::string& html) { browserHost_->NavigateToHtml(html); }
void IWebView::RunScript(const std::string& script, ScriptCompletion completion) {
    browserHost_->RunScript(script, std::move(completion));
}

}  // namespace cranzel
