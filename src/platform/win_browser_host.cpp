// Windows side of the browser host: a placeholder that never opens a browser, so the
// editor area stays empty, as on a machine without the web view runtime.

#include "platform/browser_host.h"

namespace cranzel {

struct BrowserHost::Impl {
    BrowserBounds bounds;
    void* parent = nullptr;
};

BrowserHost::BrowserHost(IWebView&) : impl_(std::make_unique<Impl>()) {}
BrowserHost::~BrowserHost() = default;

void* BrowserHost::OpenBrowser(void* parent) {
    impl_->parent = parent;
    return parent;
}

void BrowserHost::CloseBrowser() {}

void BrowserHost::SetBrowserBounds(float, float, float, float, float) {}

void BrowserHost::NavigateToFile(const std::string&) {}

void BrowserHost::NavigateToHtml(const std::string&) {}

void BrowserHost::RunScript(const std::string&, ScriptCompletion) {}

bool BrowserHost::BrowserExists() const { return false; }

BrowserBounds BrowserHost::Bounds() const { return impl_->bounds; }

void* BrowserHost::ParentWindow() const { return impl_->parent; }

void BrowserHost::SetHelperPath(std::string) {}

int BrowserHost::HelperProcessId() const { return -1; }

}  // namespace cranzel
