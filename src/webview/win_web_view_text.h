#pragma once
// Text crossing between the web view host (UTF-8) and WebView2 (UTF-16), on top of
// the seam's conversions (platform/win_utf16.h): a conversion that fails or would not fit its
// limit gives the empty string, so the browser is never handed half a text.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win_utf16.h"

namespace cranzel::platform {

// [any thread] `text` in UTF-16; empty when it is not UTF-8 or the result would take
// more than `maxUnits` code units.
std::wstring Utf8ToUtf16Within(std::string_view text, std::size_t maxUnits);

// [any thread] A text WebView2 handed over (allocated with CoTaskMemAlloc) in UTF-8;
// the text is freed. Null gives the empty string.
std::string TakeBrowserText(wchar_t* text);

// [any thread] A text WebView2 lent for the length of a call, in UTF-8. Null gives
// the empty string.
std::string BrowserTextToUtf8(const wchar_t* text);

}  // namespace cranzel::platform
