#pragma once
// The project's paths are UTF-8 text; std::filesystem::path reads a plain std::string
// in the system's narrow encoding, which on Windows is the ANSI code page, not UTF-8
// (a bundle under C:\Users\José\... would not be found). Every crossing between the
// two goes through these, which name the encoding.

#include <filesystem>
#include <string>
#include <string_view>

namespace cranzel {

// [any thread] The path that the UTF-8 text `text` names. Throws what
// std::filesystem::path throws for text that is not UTF-8.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// [any thread] The path as UTF-8 text. Throws what std::filesystem::path throws when
// the path cannot be written as UTF-8.
inline std::string Utf8FromPath(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace cranzel
