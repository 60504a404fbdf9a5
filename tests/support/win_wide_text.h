#pragma once
// What a test compares Windows' wide texts with: their UTF-8 form, converted by the
// system itself, so the check stays independent of the code under test.

#include <windows.h>

#include <string>
#include <string_view>

namespace cranzel::test {

// [any thread] `text` as UTF-8 (a lone surrogate becomes U+FFFD).
inline std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

}  // namespace cranzel::test
