#pragma once
// Where a download from the page is saved when the plug-in keeps the browser's
// proposal: a plain file name in the downloads folder, never a hidden file, never
// over an existing file.

#include <string>

#include "webview/download_name.h"

namespace cranzel::webview {

// [any thread] The downloads folder: `xdgDownloadFolder` when one is set (and is not
// the home folder itself, which marks it unset), else `home`/Downloads. Created when
// missing. Trailing slashes dropped.
std::string DownloadFolder(const std::string& xdgDownloadFolder, const std::string& home);

// [any thread] `suggestedName` (from the page or a server) reduced to a plain name:
// its last path component without leading dots ("download" when nothing is left), so
// that it names neither another folder nor a hidden file such as a shell profile.
// The rule every platform shares (webview/download_name.h).
using platform::PlainDownloadName;

// [any thread] A path in `folder` for `suggestedName` whose file this call has just
// created, empty, with O_CREAT | O_EXCL: "name", else "name (1).ext", "name (2).ext" ...
// Creating it is the existence check, so nobody else's file can appear between the
// check and the write. Empty when no such file could be created.
std::string ReserveDownloadPath(const std::string& folder, const std::string& suggestedName);

// [any thread] Removes a file ReserveDownloadPath created if it is still an empty
// regular file (the download went elsewhere or failed).
void ReleaseDownloadPath(const std::string& path);

}  // namespace cranzel::webview
