/*
 * Follows each download that one view starts until it ends, asking over the link whether it may be
 * saved and where, then reporting progress and outcome there. An entry in downloads_ lives from
 * the start signal to the finish signal and carries the reserved path, the chosen path and the
 * failure flag between handlers. Since a download can end while a question is still open, the
 * handlers look the entry up afresh. An empty file reserved for the proposal is kept only when the
 * finished download was saved to it.
 */
#include "downloads.h"

#include <memory>

#include "download_name.h"
#include "glib_callback.h"
#include "gobject_ref.h"
#include "webview/linux_webview_protocol.h"
#include "plugin_link.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

// The signal belongs to the context, which other views share, so this object hears of their
// downloads too and OnStarted has to sort them out.
Downloads::Downloads(WebKitWebContext* context, WebKitWebView* view, PluginLink& link)
    : context_(context), view_(view), link_(link) {
    g_signal_connect(context_, "download-started", Callback(&Downloads::OnStarted), this);
}

// Handlers are disconnected before the cancel: a cancelled download still emits its failed and
// finished signals, and OnFinished would erase the entry this loop stands on and drop the
// reference a second time.
Downloads::~Downloads() {
    g_signal_handlers_disconnect_by_data(context_, this);
    for (auto& [download, state] : downloads_) {
        g_signal_handlers_disconnect_by_data(download, this);
        // The network process outlives this editor; its downloads end with it.
        webkit_download_cancel(download);
        ReleaseDownloadPath(state.reserved);
        g_object_unref(download);
    }
}

// Creates the proposal's file where it can. With `reserved` false the returned path is only a name
// that may already belong to someone's file, so the caller must not overwrite it.
std::string Downloads::ProposedPath(const std::string& suggestedName, bool& reserved) {
    // GLib returns null when no such folder is configured, and a std::string must not be built
    // from null.
    const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    const std::string folder = DownloadFolder(xdg ? xdg : "", g_get_home_dir());
    std::string path = ReserveDownloadPath(folder, suggestedName);
    reserved = !path.empty();
    return reserved ? path : folder + "/" + PlainDownloadName(suggestedName);
}

void Downloads::OnStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    if (webkit_download_get_web_view(download) != downloads->view_) return;  // another editor's
    // This reference keeps the map's key valid; OnFinished or the destructor gives it back,
    // whichever comes first.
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
    bool reserved = false;
    const std::string proposed = ProposedPath(suggestedName ? suggestedName : "", reserved);
    // Without a reservation the entry's reserved path stays empty, and no chosen path can later be
    // taken for a reserved one.
    if (const auto found = downloads->downloads_.find(download); found != downloads->downloads_.end() && reserved)
        found->second.reserved = proposed;
    // Held until the answers arrive: the download cannot vanish under them.
    auto held = std::make_shared<GObjectRef>(download);

    // The path is asked for only after the first answer, and even when that answer refuses, so a
    // refused download also has a path to report.
    downloads->link_.Ask({{protocol::kKind, protocol::kAllowDownload}, {"mime", mime ? mime : ""}},
                         [downloads, held, proposed](const json& allowAnswer) {
                             const bool allow = protocol::BoolMember(allowAnswer, "allow");
                             downloads->link_.Ask({{protocol::kKind, protocol::kDownloadPath}, {"path", proposed}},
                                                  [downloads, held, proposed, allow](const json& pathAnswer) {
                                                      auto* download = held->As<WebKitDownload>();
                                                      // The held reference also keeps the address from
                                                      // being reused, so this pointer cannot match a later
                                                      // download's entry.
                                                      const auto found = downloads->downloads_.find(download);
                                                      if (found == downloads->downloads_.end())
                                                          return;  // it ended meanwhile
                                                      std::string path = protocol::StringMember(pathAnswer, "path");
                                                      // WebKit needs an absolute path; the browser's own proposal stands otherwise.
                                                      if (path.empty() || path.front() != '/') path = proposed;
                                                      // Stored before either cancel below, because
                                                      // OnFinished puts it in the message that reports the
                                                      // end.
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
                                                      // The file reserved for the proposal is ours to replace, and a path of
                                                      // the owner's own choosing may replace a file there; the proposal
                                                      // without a reservation may not.
                                                      const bool ours = path == found->second.reserved;
                                                      // Set ahead of the destination, so it already
                                                      // applies when that is given. With "/d/a (1).zip"
                                                      // reserved and chosen, overwriting is on; with
                                                      // "/d/a.zip" proposed but not reserved and then
                                                      // chosen, it is off; with "/x/b.zip" chosen instead,
                                                      // it is on.
                                                      webkit_download_set_allow_overwrite(
                                                          download, ours || path != proposed ? TRUE : FALSE);
                                                      webkit_download_set_destination(download, uri);
                                                      g_free(uri);
                                                  });
                         });
    // TRUE stops further handlers of the signal, so the default one does not pick a destination of
    // its own.
    return TRUE;
}

void Downloads::OnReceivedData(WebKitDownload* download, guint64, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    WebKitURIResponse* response = webkit_download_get_response(download);
    const guint64 length = response ? webkit_uri_response_get_content_length(response) : 0;
    // A length of 0 stands for unknown, as when there is no response, and goes out as -1; 2048
    // goes out as 2048.
    const long long total = length > 0 ? static_cast<long long>(length) : -1;
    downloads->link_.Send({{protocol::kKind, protocol::kDownloadProgress},
                           {"received", static_cast<long long>(webkit_download_get_received_data_length(download))},
                           {"total", total}});
}

// Only marks the entry: WebKit emits the finished signal after this one, and OnFinished does the
// reporting and cleanup for both outcomes.
void Downloads::OnFailed(WebKitDownload* download, GError*, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    if (const auto found = downloads->downloads_.find(download); found != downloads->downloads_.end())
        found->second.failed = true;
}

void Downloads::OnFinished(WebKitDownload* download, gpointer self) {
    auto* downloads = static_cast<Downloads*>(self);
    const auto found = downloads->downloads_.find(download);
    if (found == downloads->downloads_.end()) return;
    // Copied because the erase destroys the entry, while its paths and flag are needed below.
    const Download state = found->second;
    downloads->downloads_.erase(found);
    // A successful download into the reserved file is left alone even if it is empty. If
    // "/d/a.zip" was reserved but "/x/b.zip" chosen, the unused "/d/a.zip" goes.
    if (state.failed || state.path != state.reserved) ReleaseDownloadPath(state.reserved);
    g_signal_handlers_disconnect_by_data(download, self);
    downloads->link_.Send({{protocol::kKind, state.failed ? protocol::kDownloadFailed : protocol::kDownloadFinished},
                           {"path", state.path}});
    g_object_unref(download);
}

}  // namespace cranzel::webview
