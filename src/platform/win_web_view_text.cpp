/*
 * Each conversion asks the system twice, first for the length and then to fill a string of exactly
 * that size.
 */
#include "platform/win_web_view_text.h"

#include <climits>

#include <windows.h>
#include <objbase.h>

namespace cranzel::platform {

std::wstring Utf8ToUtf16(std::string_view text, std::size_t maxUnits) {
    if (text.empty()) return {};
    // The system takes the length as an int, where -1 would mean null-terminated text.
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    // The limit counts UTF-16 units: an emoji of 4 UTF-8 bytes needs 2, so maxUnits 1 refuses it.
    if (units <= 0 || static_cast<std::size_t>(units) > maxUnits) return {};
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, wide.data(), units) != units) return {};
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    if (text.size() > static_cast<std::size_t>(INT_MAX)) return {};
    const int length = static_cast<int>(text.size());
    // With an explicit length, the count includes no terminating null.
    const int bytes = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return {};
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, narrow.data(), bytes, nullptr,
                            nullptr) != bytes)
        return {};
    return narrow;
}

// Building the view scans for the terminating null, so a null pointer must be caught first.
std::string Utf16ToUtf8(const wchar_t* text) { return text ? Utf16ToUtf8(std::wstring_view(text)) : std::string(); }

std::string TakeBrowserText(wchar_t* text) {
    std::string narrow = Utf16ToUtf8(text);
    // Freed only after the copy is made; the caller's pointer is dead from here, and null is
    // allowed.
    CoTaskMemFree(text);
    return narrow;
}

}  // namespace cranzel::platform
