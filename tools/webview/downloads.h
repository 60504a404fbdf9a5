#pragma once
// Downloads: every download of the web view, told to the plug-in and decided by it.
//
// For each download: "allowDownload" (MIME type), then "downloadPath" (the proposed
// path) in either case; WebKit waits meanwhile. A refused download is cancelled and
// reported as failed; an allowed one is saved at the chosen path with
// "downloadProgress" on the way and "downloadFinished" or "downloadFailed" at the end.
// The web context is shared by every editor's view: each Downloads takes only its own
// view's downloads, and cancels those still running when its editor goes.

#include <cstdint>
#include <string>
#include <unordered_map>

#include <webkit2/webkit2.h>

namespace cranzel::webview {

class PluginLink;

class Downloads {
public:
    // [ui] Watches the downloads of `view` in `context`; both must outlive the object.
    Downloads(WebKitWebContext* context, WebKitWebView* view, PluginLink& link);
    ~Downloads();
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // [ui] `suggestedName` reduced to a plain file name that is no hidden file,
    // in the XDG downloads folder, else ~/Downloads (created when missing), made unique
    // by creating its file exclusively (`reserved`), so that no existing file is
    // overwritten (download_name.h).
    static std::string ProposedPath(const std::string& suggestedName, bool& reserved);

private:
    struct Download {
        std::string path;      // the chosen path once known
        std::string reserved;  // the empty file made for the proposal, if any
        bool failed = false;
    };

    static void OnStarted(WebKitWebContext* context, WebKitDownload* download, gpointer self);
    static gboolean OnDecideDestination(WebKitDownload* download, gchar* suggestedName, gpointer self);
    static void OnReceivedData(WebKitDownload* download, guint64 length, gpointer self);
    static void OnFailed(WebKitDownload* download, GError* error, gpointer self);
    static void OnFinished(WebKitDownload* download, gpointer self);

    WebKitWebContext* context_;
    WebKitWebView* view_;
    PluginLink& link_;
    // Keyed by the download, which holds a reference of ours until it finishes.
    std::unordered_map<WebKitDownload*, Download> downloads_;
};

}  // namespace cranzel::webview
