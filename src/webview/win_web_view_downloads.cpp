/*
 * Picks a name in the user's Downloads folder and holds it by leaving an empty file there.
 * ProposeDownloadPath walks the candidate names, and the result of CreateNew tells it to stop, try
 * the next number or give up. Nothing is remembered between calls, so ReleaseDownloadPath judges a
 * reservation by the file's attributes and size alone. IsFullWindowsPath only reads the text and
 * touches no disk.
 */
#include "webview/win_web_view_downloads.h"

#include <windows.h>

#include "webview/download_name.h"
#include "platform/win_utf16.h"
#include "webview/win_web_view_system.h"

namespace cranzel::platform {
namespace {

// The largest numbered alternative tried before the folder counts as full.
constexpr int kMaxAlternative = 9999;

enum class Creation { kCreated, kExists, kFailed };

Creation CreateNew(const std::string& path) {
    const std::wstring wide = Utf8ToUtf16(path);
    if (wide.empty()) return Creation::kFailed;
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Whatever is there (a file, a folder, a link) takes the name.
        return GetFileAttributesW(wide.c_str()) != INVALID_FILE_ATTRIBUTES ? Creation::kExists : Creation::kFailed;
    }
    // The file was opened without sharing, so nothing else could open it to write the download
    // while this handle lived.
    CloseHandle(file);
    return Creation::kCreated;
}

}  // namespace

DownloadProposal ProposeDownloadPath(std::string_view browserPath) {
    const std::string folder = DownloadsFolder();
    if (folder.empty()) return {};
    const std::string name = WindowsDownloadName(browserPath);
    const std::string base = folder + "\\";
    DownloadProposal proposal{base + name, false};
    // If "a.txt" and "a (1).txt" exist, n = 0 and 1 give kExists and n = 2 reserves "a (2).txt".
    for (int n = 0; n <= kMaxAlternative; ++n) {
        std::string candidate = n == 0 ? proposal.path : base + NumberedDownloadName(name, n);
        const Creation created = CreateNew(candidate);
        if (created == Creation::kCreated) return {std::move(candidate), true};
        if (created == Creation::kFailed) break;  // the folder itself is unusable
    }
    return proposal;
}

void ReleaseDownloadPath(const std::string& path) {
    const std::wstring wide = Utf8ToUtf16(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (wide.empty() || !GetFileAttributesExW(wide.c_str(), GetFileExInfoStandard, &data)) return;
    // Folders and links can report size zero too, so size alone does not prove a reservation.
    const DWORD notOrdinary = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if ((data.dwFileAttributes & notOrdinary) == 0 && data.nFileSizeHigh == 0 && data.nFileSizeLow == 0)
        DeleteFileW(wide.c_str());
}

bool IsFullWindowsPath(std::string_view path) {
    const auto separator = [](char c) { return c == '\\' || c == '/'; };
    if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
        path[1] == ':' && separator(path[2]))
        return true;
    // "\\server" passes; "\temp" and "\\\x" do not, nor does the drive-relative "C:name".
    return path.size() >= 3 && separator(path[0]) && separator(path[1]) && !separator(path[2]);
}

}  // namespace cranzel::platform
