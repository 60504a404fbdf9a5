#pragma once
// What the web view host asks of Windows itself: opening an address in the user's
// browser, and the folder downloads go to (the DPI is the seam's, platform/win_display_dpi.h).

#include <functional>
#include <string>
#include <string_view>

#include <windows.h>

namespace cranzel::platform {

// [any thread] Whether `uri` is an http or https address (scheme compared
// case-insensitively): the only kind the host hands to the user's default browser,
// so that a page cannot make the system start arbitrary scheme handlers.
bool IsWebAddress(std::wstring_view uri);

// [ui] Whether the system reports an internet connection (of any kind).
bool InternetConnected();

// [ui] Opens the web address `uri` with the system's default handler, owned by
// `owner`. Whether the shell reported success; false at once for any other address.
bool OpenInDefaultBrowser(HWND owner, const std::wstring& uri);

// [ui] The user's Downloads folder (the known folder FOLDERID_Downloads, created when
// missing) in UTF-8, without a trailing separator; empty when the shell knows none.
std::string DownloadsFolder();

// Stand-ins for the shell calls above, for tests: a test must neither depend on the
// machine's network nor start the user's browser nor write into the user's folders.
// Empty members use the system.
struct ShellCalls {
    std::function<BOOL(DWORD* flags)> internetGetConnectedState;
    std::function<INT_PTR(HWND owner, const wchar_t* verb, const wchar_t* file, const wchar_t* parameters,
                          const wchar_t* directory, int show)>
        shellExecute;
    std::function<std::wstring()> downloadsFolder;
};
// [ui] Replaces the shell calls for the whole process (empty: the system's again).
void ReplaceShellCalls(ShellCalls calls);

}  // namespace cranzel::platform
