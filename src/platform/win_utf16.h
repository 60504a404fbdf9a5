#pragma once
// UTF-8 <-> UTF-16 at the crossings into Windows: the project's texts are UTF-8, the
// system's wide functions take and give UTF-16 (wchar_t).

#include <string>
#include <string_view>

namespace cranzel::platform {

// [any thread] `text` as UTF-16; empty when it is not valid UTF-8.
std::wstring Utf8ToUtf16(std::string_view text);

// [any thread] `text` as UTF-8; empty when it is not valid UTF-16 (a lone surrogate).
std::string Utf16ToUtf8(std::wstring_view text);

}  // namespace cranzel::platform
