/*
 * Claims a randomly named folder under the system's temporary folder and removes it with its
 * content on destruction.
 */
#include "process_environment.h"

#include <chrono>
#include <random>
#include <stdexcept>

namespace cranzel::test {

TemporaryFolder::TemporaryFolder(const std::string& prefix) {
    std::random_device device;
    std::mt19937_64 random(device() ^
                           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / (prefix + "-" + std::to_string(random() % 100000000));
        std::error_code error;
        // False also for a folder that already exists, so only one made by this very call is
        // adopted; otherwise the next random number is tried.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The error_code overload keeps a filesystem error from being thrown out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace cranzel::test
