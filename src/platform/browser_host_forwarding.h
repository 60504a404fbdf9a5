#pragma once
// The operations of BrowserHost that every platform forwards to its Impl alike.
// Included by each platform's BrowserHost source after its definition of
// BrowserHost::Impl, which provides Open, Close, SetBounds, NavigateToFile,
// NavigateToHtml, RunScript, `bounds` and `parent`. Whether the browser exists and
// the helper program options are each platform's own.

#include <memory>
#include <string>
#include <utility>

#include "platform/browser_host.h"

namespace cranzel {

BrowserHost::BrowserHost(IWebView& owner) : impl_(std::make_unique<Impl>(owner)) {}

BrowserHost::~BrowserHost() { impl_->Close(); }

void* BrowserHost::OpenBrowser(void* parent) { return impl_->Open(parent); }
void BrowserHost::CloseBrowser() { impl_->Close(); }
void BrowserHost::SetBrowserBounds(float x, float y, float width, float height, float scale) {
    impl_->SetBounds(x, y, width, height, scale);
}
void BrowserHost::NavigateToFile(const std::string& path) { impl_->NavigateToFile(path); }
void BrowserHost::NavigateToHtml(const std::string& html) { impl_->NavigateToHtml(html); }
void BrowserHost::RunScript(const std::string& script, ScriptCompletion completion) {
    impl_->RunScript(script, std::move(completion));
}

BrowserBounds BrowserHost::Bounds() const { return impl_->bounds; }
void* BrowserHost::ParentWindow() const { return impl_->parent; }

}  // namespace cranzel
