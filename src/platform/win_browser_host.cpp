// Windows side of the browser host: a placeholder that never opens a browser, so the
// editor area stays empty, as on a machine without the web view runtime.

#include "platform/browser_host.h"

#include <cmath>
#include <limits>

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

namespace {
// An edge in physical pixels: the ceiling of its scaled value, within int32.
int32_t Edge(float value) {
    const float edge = std::ceil(value);
    if (std::isnan(edge)) return 0;
    if (edge <= static_cast<float>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (edge >= static_cast<float>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(edge);
}
int32_t PlusOne(int32_t edge) { return edge < std::numeric_limits<int32_t>::max() ? edge + 1 : edge; }
}  // namespace

// Stored at scale 1 (96 dots per inch): without a browser there is no window to ask.
void BrowserHost::SetBrowserBounds(float x, float y, float width, float height, float) {
    impl_->bounds = {Edge(x), Edge(y), PlusOne(Edge(x + width)), PlusOne(Edge(y + height))};
}

void BrowserHost::NavigateToFile(const std::string&) {}

void BrowserHost::NavigateToHtml(const std::string&) {}

void BrowserHost::RunScript(const std::string&, ScriptCompletion) {}

bool BrowserHost::BrowserExists() const { return false; }

BrowserBounds BrowserHost::Bounds() const { return impl_->bounds; }

void* BrowserHost::ParentWindow() const { return impl_->parent; }

void BrowserHost::SetHelperPath(std::string) {}

int BrowserHost::HelperProcessId() const { return -1; }

}  // namespace cranzel
