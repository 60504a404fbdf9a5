/*
 * Converts text between UTF-8 and WebView2's UTF-16, using empty strings for failure and leaving
 * the decoding itself to the shared conversions.
 */
#include "webview/win_web_view_text.h"

#include <windows.h>
#include <objbase.h>

namespace cranzel::platform {

std::wstring Utf8ToUtf16Within(std::string_view text, std::size_t maxUnits) {
    std::wstring wide = Utf8ToUtf16(text);
    if (wide.size() > maxUnits) return {};
    return wide;
}

std::string BrowserTextToUtf8(const wchar_t* text) {
    return text ? Utf16ToUtf8(std::wstring_view(text)) : std::string();
}

std::string TakeBrowserText(wchar_t* text) {
    std::string narrow = BrowserTextToUtf8(text);
    // Freed only once the UTF-8 copy exists; null is allowed.
    CoTaskMemFree(text);
    return narrow;
}

}  // namespace cranzel::platform
