#include "downloads.h"

#include <memory>
#include <sys/stat.h>

#include "glib_callback.h"
#include "gobject_ref.h"
#include "platform/linux_webview_protocol.h"
#include "plugin_link.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

namespace {

bool Exists(const std::string& path) {
    struct stat info{};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

Downloads::Downloads(WebKitWebContext* context, PluginLink& link) : context_(context), link_(link) {
    g_signal_connect(context_, "download-started", Callback(&Downloads::OnStarted), this);
}

Downloads::~Downloads() {
    g_signal_handlers_disconnect_by_data(context_, this);
    for (auto& [download, state] : downloads_) {
        g_signal_handlers_disconnect_by_data(download, this);
        g_object_unref(download);
    }
}

std::string Downloads::ProposedPath(const std::string& suggestedName) {
    // The name comes from the page or a server: keep its last component only, so it
    // cannot point anywhere but into the folder.
    std::string name = suggestedName.substr(suggestedName.find_last_of('/') + 1);
    if (name.empty() || name == "." || name == "..") name = "download";

    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::string base = std::string(folder ? folder : g_get_home_dir()) + "/";
    if (!Exists(base + name)) return base + name;

    const auto dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
    for (int n = 1; n < 10000; ++n) {
        std::string candidate = base + stem + " (" + std::to_string(n) + ")" + extension;
        if (!Exists(candidate)) return candidate;
    }
    return base + name;
}

void Downloads::OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    g_object_ref(download);
    downloads->downloads_[download] = Download{};
    g_signal_connect(download, "decide-destination", Callback(&Downloads::OnDecideDestination), self);
    g_signal_connect(download, "received-data", Callback(&Downloads::OnReceivedData), self);
    g_signal_connect(download, "failed", Callback(&Downloads::OnFailed), self);
    g_signal_connect(download, "finished", Callback(&Downloads::OnFinished), self);
}

gboolean Downloads::OnDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    WebKitURIResponse* response = webkit_download_get_response(download);
    const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    const std::string proposed = ProposedPath(suggestedName ? suggestedName : "");
    // Held until the answers arrive: the download cannot vanish under them.
    auto held = std::make_shared<GObjectRef>(download);

    downloads->link_.Ask(
        {{protocol::kKind, protocol::kAllowDownload}, {"mime", mime ? mime : ""}},
        [downloads, held, proposed](const json& allowAnswer) {
            const bool allow = protocol::BoolMember(allowAnswer, "allow");
            downloads->link_.Ask(
                {{protocol::kKind, protocol::kDownloadPath}, {"path", proposed}},
                [downloads, held, proposed, allow](const json& pathAnswer) {
                    auto* download = held->As<WebKitDownload>();
                    const auto found = downloads->downloads_.find(download);
                    if (found == downloads->downloads_.end()) return;  // it ended meanwhile
                    std::string path = protocol::StringMember(pathAnswer, "path");
                    // WebKit needs an absolute path; the browser's own proposal stands otherwise.
                    if (path.empty() || path.front() != '/') path = proposed;
                    found->second.path = path;
                    if (!allow) {
                        webkit_download_cancel(download);
                        return;
                    }
                    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
                    if (!uri) {
                        webkit_download_cancel(download);
                        return;
                    }
                    // The owner chose this path, so it may replace a file there.
                    webkit_download_set_allow_overwrite(download, TRUE);
                    webkit_download_set_destination(download, uri);
                    g_free(uri);
                });
        });
    return TRUE;
}

void Downloads::OnReceivedData(WebKitDownload* download, guint64, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    const long long total = length > 0 ? static_cast<long long>(length) : -1;
    downloads->link_.Send({{protocol::kKind, protocol::kDownloadProgress},
                           {"received", static_cast<long long>(webkit_download_get_received_data_length(download))},
                           {"total", total}});
}

void Downloads::OnFailed(WebKitDownload* download, GError*, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    if (const auto found = downloads->downloads_.find(download); found != downloads->downloads_.end())
        found->second.failed = true;
}

void Downloads::OnFinished(WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    const auto found = downloads->downloads_.find(download);
    if (found == downloads->downloads_.end()) return;
    const Download state = found->second;
    downloads->downloads_.erase(found);
    g_signal_handlers_disconnect_by_data(download, self);
    downloads->link_.Send({{protocol::kKind, state.failed ? protocol::kDownloadFailed : protocol::kDownloadFinished},
                           {"path", state.path}});
    g_object_unref(download);
}

}  // namespace cranzel::webview
