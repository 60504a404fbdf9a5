#pragma once
// Text crossing between the web view host (UTF-8) and WebView2 (UTF-16).
//
// A conversion that fails (text that is not valid in its encoding) or would not fit
// its limit gives the empty string: the browser is never handed half a text.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace cranzel::platform {

inline constexpr std::size_t kNoTextLimit = std::numeric_limits<std::size_t>::max();

// [any thread] `text` in UTF-16; empty when `text` is not UTF-8 or the result would
// take more than `maxUnits` code units.
std::wstring Utf8ToUtf16(std::string_view text, std::size_t maxUnits = kNoTextLimit);

// [any thread] `text` in UTF-8; empty when `text` is null or not valid UTF-16.
std::string Utf16ToUtf8(const wchar_t* text);
std::string Utf16ToUtf8(std::wstring_view text);

// [any thread] Converts a text that WebView2 handed over (allocated with
// CoTaskMemAlloc) to UTF-8 and frees it. Null gives the empty string.
std::string TakeBrowserText(wchar_t* text);

}  // namespace cranzel::platform
