#pragma once
// A fresh folder of a test's own under the system's temporary folder, removed with
// everything in it when the owner goes (unless told to keep it, for a failed test's
// logs). A fixture holds one as a member and checks Valid() in SetUp, where a failed
// creation can fail the test.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace cranzel::test {

class ScratchFolder {
public:
    // [any thread] Creates <temp>/<prefix>-XXXXXX.
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty() && !keep_) std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    bool Valid() const { return !path_.empty(); }
    // Leaves the folder and what it holds in place when the owner goes.
    void Keep() { keep_ = true; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace cranzel::test
