#pragma once
// A fresh folder of a test's own under the system's temporary folder, removed with
// everything in it when the owner goes (unless told to keep it, for a failed test's
// logs). A fixture holds one as a member and checks Valid() in SetUp, where a failed
// creation can fail the test.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace cranzel::test {

class ScratchFolder {
public:
    // [any thread] Creates <temp>/<prefix>-<random number>, readable by its owner only.
    // Creating a folder fails when the name exists, so two tests never share one.
    explicit ScratchFolder(const std::string& prefix) {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        if (error) return;
        std::random_device device;
        std::mt19937_64 random(device() ^
                               static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::filesystem::path candidate = base / (prefix + "-" + std::to_string(random() % 100000000));
            if (std::filesystem::create_directory(candidate, error)) {
                std::filesystem::permissions(candidate, std::filesystem::perms::owner_all, error);
                path_ = candidate;
                return;
            }
        }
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
