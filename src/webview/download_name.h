#pragma once
// The name a download from the page is saved under when the plug-in keeps the
// browser's proposal, on every platform alike: a plain, visible file name, never a
// path into another folder, never a hidden file, and numbered alternatives for a
// name already taken. Each platform's BrowserHost reserves the file itself (creating
// it exclusively) so that nothing existing is overwritten.

#include <string>
#include <string_view>

namespace cranzel::platform {

// [any thread] `suggestedName` (from the page or a server) reduced to a plain name:
// its last path component (after the last '/' or '\') without leading dots
// ("download" when nothing is left), so that it names neither another folder nor a
// hidden file such as a shell profile.
std::string PlainDownloadName(std::string_view suggestedName);

// [any thread] The `n`-th alternative to the file name `name`: "stem (n).ext", the
// extension being what follows the last dot ("name (n)" without one).
std::string NumberedDownloadName(std::string_view name, int n);

// [any thread] PlainDownloadName as a name Windows creates as an ordinary file in the
// folder: characters Windows refuses in a name (controls, < > : " / \ | ? *; a colon
// would name a stream of another file) become '_', trailing dots and spaces (which
// Windows drops) go, and a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM0-9, LPT0-9 and their superscript forms, in any case, also with an extension,
// which would open the device instead of a file) gets a leading '_'.
std::string WindowsDownloadName(std::string_view suggestedName);

}  // namespace cranzel::platform
