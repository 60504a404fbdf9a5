#pragma once
// Where a download from the page goes on Windows unless its owner chooses a place:
// the name the browser proposes, made plain (webview/download_name.h), in the
// user's Downloads folder, in a file this code has just created for it, so that the
// download never replaces a file that was there.

#include <string>
#include <string_view>

namespace cranzel::platform {

struct DownloadProposal {
    std::string path;       // UTF-8; empty when there is no Downloads folder
    bool reserved = false;  // the file at `path` was created, empty, for this download
};

// [ui] The proposal for a download the browser would save at `browserPath`: the
// WindowsDownloadName of its file name in DownloadsFolder() (win_web_view_system.h),
// "name", else "name (1).ext", "name (2).ext" ..., whichever this call could create
// as a new file (CREATE_NEW: creating it is the existence check, so no file can
// appear between the check and the download). Not reserved when no file could be
// created: `path` then names the first candidate.
DownloadProposal ProposeDownloadPath(std::string_view browserPath);

// [ui] Removes the file at `path` if it is still an empty ordinary file (a reservation
// the download did not use, or a download that failed before writing).
void ReleaseDownloadPath(const std::string& path);

// [any thread] Whether `path` is a full Windows path: a drive and a separator
// ("C:\", "C:/") or a network or device path ("\\server\share").
bool IsFullWindowsPath(std::string_view path);

}  // namespace cranzel::platform
