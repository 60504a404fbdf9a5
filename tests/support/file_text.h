#pragma once
// The whole content of a file, byte for byte, for the comparisons of the suites.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cranzel::test {

// [any thread] Every byte of the file at `path`; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace cranzel::test
