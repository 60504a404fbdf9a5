/*
 * Both directions call the system twice, first without a buffer to learn the length and then to
 * fill a string of exactly that size, and any failure comes back as an empty string.
 */
#include "platform/win_utf16.h"

#include <windows.h>

#include <limits>

namespace cranzel::platform {

std::wstring Utf8ToUtf16(std::string_view text) {
    // The system takes the length as an int, where -1 would mean null-terminated text, so a longer
    // text is refused before the cast.
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int size = static_cast<int>(text.size());
    // The explicit size keeps a terminator out of the count: the two bytes of "é" give 1.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length) != length) return {};
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text) {
    if (text.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return {};
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), size, narrow.data(), length, nullptr,
                            nullptr) != length)
        return {};
    return narrow;
}

}  // namespace cranzel::platform
