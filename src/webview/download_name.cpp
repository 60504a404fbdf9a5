/*
 * Reduces a proposed download name to a single file name by string work alone, without looking at
 * the disk. The Windows variant starts from the plain result, then replaces refused characters,
 * trims the end and prefixes device names, in that order. Numbering only splits the name it is
 * given and cleans nothing, so it expects one that is already reduced.
 */
#include "webview/download_name.h"

#include <array>

namespace cranzel::platform {
namespace {

constexpr std::string_view kFallbackName = "download";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

bool IsWindowsDeviceName(std::string_view stem) {
    while (!stem.empty() && stem.back() == ' ') stem.remove_suffix(1);  // "CON .txt" is the device too
    static constexpr std::array<std::string_view, 6> kNames = {"con", "prn", "aux", "nul", "conin$", "conout$"};
    for (std::string_view name : kNames)
        if (EqualsIgnoringAsciiCase(stem, name)) return true;
    if (stem.size() < 4) return false;
    const std::string_view port = stem.substr(0, 3);
    if (!EqualsIgnoringAsciiCase(port, "com") && !EqualsIgnoringAsciiCase(port, "lpt")) return false;
    const std::string_view number = stem.substr(3);
    // A digit, or one of the superscripts ¹ ² ³ in UTF-8.
    return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

bool IsRefusedByWindows(char c) {
    // Bytes of non-ASCII UTF-8 text are negative where char is signed and would pass for controls
    // without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos;
}

}  // namespace

std::string PlainDownloadName(std::string_view suggestedName) {
    const std::size_t separator = suggestedName.find_last_of("/\\");
    std::string_view name = separator == std::string_view::npos ? suggestedName : suggestedName.substr(separator + 1);
    // "../.profile" arrives here as ".profile" and leaves as "profile"; ".." has nothing visible
    // and ends as the fallback.
    const std::size_t visible = name.find_first_not_of('.');
    name = visible == std::string_view::npos ? std::string_view() : name.substr(visible);  // dots only: nothing
    return std::string(name.empty() ? kFallbackName : name);
}

std::string NumberedDownloadName(std::string_view name, int n) {
    // Only the last dot splits: "a.tar.gz" with 2 becomes "a.tar (2).gz".
    const std::size_t dot = name.find_last_of('.');
    const std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
    const std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
    return std::string(stem) + " (" + std::to_string(n) + ")" + std::string(extension);
}

std::string WindowsDownloadName(std::string_view suggestedName) {
    std::string name = PlainDownloadName(suggestedName);
    for (char& c : name)
        if (IsRefusedByWindows(c)) c = '_';
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
    // A name made of spaces passes PlainDownloadName unchanged and is empty only after the
    // trimming above, so the fallback is needed again.
    if (name.empty()) return std::string(kFallbackName);
    // The stem ends at the first dot, not the last, so "nul.tar.gz" is caught and becomes
    // "_nul.tar.gz".
    if (IsWindowsDeviceName(std::string_view(name).substr(0, name.find('.')))) name.insert(0, 1, '_');
    return name;
}

}  // namespace cranzel::platform
