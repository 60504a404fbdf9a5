#pragma once
// The files of an installed or unpacked package, for comparing with what was built.

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

namespace cranzel::test {

// [any thread] Every regular file below `folder`, relative to it, in order; empty when
// the folder is missing.
inline std::vector<std::filesystem::path> FilesBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) files.push_back(std::filesystem::relative(it->path(), folder));
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace cranzel::test
