// cranzel-lv2-description <bundle folder> [<window-only description>]
// Writes manifest.ttl and the plug-in's description into the folder, from a plug-in
// object built as the LV2 module builds it; with a second argument, also the
// description that lists only the UI in a window of its own, which the Linux archive's
// install.sh puts in place of the bundle's for hosts that cannot embed the X11 UI but
// choose it over every other. Exit status 1 when a file cannot be written.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "effect/cranzel_identity.h"
#include "lv2/lv2_cranzel.h"
#include "turtle_description.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    if (!file) std::fprintf(stderr, "cranzel-lv2-description: cannot write %s\n", path.c_str());
    return static_cast<bool>(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: cranzel-lv2-description <bundle folder> [<window-only description>]\n");
        return 2;
    }
    const std::filesystem::path bundle = argv[1];
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    cranzel::CranzelLv2 plug;
    // The layout does not depend on the rate or block size; any will do.
    plug.PrepareForHost(48000.0, cranzel::IPlugLV2::kDefaultMaxBlockLength);
    bool ok = WriteFile(bundle / "manifest.ttl", cranzel::Lv2ManifestTurtle()) &&
              WriteFile(bundle / cranzel::lv2_identity::kDescriptionFile, cranzel::Lv2PluginTurtle(plug));
    if (ok && argc == 3) {
        const std::filesystem::path windowOnly = argv[2];
        std::filesystem::create_directories(windowOnly.parent_path(), error);
        ok = WriteFile(windowOnly, cranzel::Lv2PluginTurtle(plug, cranzel::Lv2Uis::kWindowOnly));
    }
    return ok ? 0 : 1;
}
