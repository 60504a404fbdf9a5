#pragma once
// BundleCopy: a private copy of the built Cranzel.vst3 for one test, with the editor
// page of the test's choosing - the real one, another page, or none at all - placed
// below a folder path of the test's choosing. The copy goes with the object.

#include <filesystem>
#include <optional>

namespace cranzel::test {

class BundleCopy {
public:
    // Copies `bundle` to <scratch>/<folders>/Cranzel.vst3; its Resources/web becomes a
    // copy of `page`, or is left out when `page` is empty.
    BundleCopy(const std::filesystem::path& bundle, const std::filesystem::path& scratch,
               const std::filesystem::path& folders, const std::optional<std::filesystem::path>& page);

    bool Valid() const { return !path_.empty(); }
    // The bundle folder, and the module file a host loads from it.
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path Module() const { return path_ / "Contents" / "x86_64-linux" / "Cranzel.so"; }

private:
    std::filesystem::path path_;
};

}  // namespace cranzel::test
