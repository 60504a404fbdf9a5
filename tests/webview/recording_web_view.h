#pragma once
// RecordingWebView: a web view owner that writes down every notification and
// question it receives, and answers the questions as the test tells it to.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "webview/web_view.h"

namespace cranzel::test {

struct WebViewEvent {
    std::string kind;  // "ready", "loaded", "message", "navigation", "downloadType",
                       // "downloadPath", "finished", "failed", "progress"
    std::string text;
    int64_t received = 0;
    int64_t total = 0;
};

class RecordingWebView final : public IWebView {
public:
    std::function<bool(const std::string&)> allowNavigation = [](const std::string&) { return true; };
    bool allowDownload = true;
    std::function<std::string(const std::string&)> downloadPath = [](const std::string& proposed) { return proposed; };
    // Runs after each notification has been recorded (lets a test act from inside one).
    std::function<void(const WebViewEvent&)> onEvent;

    std::vector<WebViewEvent> events;

    using IWebView::Browser;
    void EnableDevTools(bool enabled) { SetDevToolsEnabled(enabled); }

    void OnBrowserReady() override { Record({"ready", {}}); }
    void OnPageLoaded() override { Record({"loaded", {}}); }
    void OnPageMessage(const std::string& json) override { Record({"message", json}); }
    bool AllowNavigation(const std::string& url) override {
        Record({"navigation", url});
        return allowNavigation(url);
    }
    bool AllowDownloadOfType(const std::string& mimeType) override {
        Record({"downloadType", mimeType});
        return allowDownload;
    }
    void ChooseDownloadPath(const std::string& proposedPath, std::string& localPath) override {
        Record({"downloadPath", proposedPath});
        localPath = downloadPath(proposedPath);
    }
    void OnDownloadFinished(const std::string& path) override { Record({"finished", path}); }
    void OnDownloadFailed(const std::string& path) override { Record({"failed", path}); }
    void OnDownloadProgress(int64_t received, int64_t total) override { Record({"progress", {}, received, total}); }

    int Count(const std::string& kind) const {
        int n = 0;
        for (const WebViewEvent& event : events) n += event.kind == kind;
        return n;
    }
    std::vector<std::string> Texts(const std::string& kind) const {
        std::vector<std::string> texts;
        for (const WebViewEvent& event : events)
            if (event.kind == kind) texts.push_back(event.text);
        return texts;
    }

private:
    void Record(WebViewEvent event) {
        events.push_back(event);
        if (onEvent) onEvent(events.back());
    }
};

}  // namespace cranzel::test
