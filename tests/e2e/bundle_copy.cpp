/*
 * Builds the copy step by step on disk and records its path only at the end, so a failure on the
 * way leaves path_ empty and Valid() false.
 */
#include "bundle_copy.h"

#include <system_error>

namespace cranzel::test {

BundleCopy::BundleCopy(const std::filesystem::path& bundle, const std::filesystem::path& scratch,
                       const std::filesystem::path& folders, const std::optional<std::filesystem::path>& page) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path target = scratch / folders / "Cranzel.vst3";
    fs::create_directories(target, error);
    if (error) return;
    fs::copy(bundle, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing, error);
    if (error) return;
    const fs::path web = target / "Contents" / "Resources" / "web";
    // Clears the built page first, so none of its files mix with those of `page`.
    fs::remove_all(web, error);
    if (error) return;
    if (page) {
        fs::copy(*page, web, fs::copy_options::recursive, error);
        if (error) return;
    }
    path_ = target;
}

}  // namespace cranzel::test
