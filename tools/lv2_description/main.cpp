// cranzel-lv2-description <bundle folder>
// Writes manifest.ttl and the plug-in's description into the folder, from a plug-in
// object built as the LV2 module builds it. Exit status 1 when a file cannot be written.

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
    if (argc != 2) {
        std::fprintf(stderr, "usage: cranzel-lv2-description <bundle folder>\n");
        return 2;
    }
    const std::filesystem::path bundle = argv[1];
    std::error_code error;
    std::filesystem::create_directories(bundle, error);
    cranzel::CranzelLv2 plug;
    // The layout does not depend on the rate or block size; any will do.
    plug.PrepareForHost(48000.0, cranzel::IPlugLV2::kDefaultMaxBlockLength);
    const bool ok = WriteFile(bundle / "manifest.ttl", cranzel::Lv2ManifestTurtle()) &&
                    WriteFile(bundle / cranzel::lv2_identity::kDescriptionFile, cranzel::Lv2PluginTurtle(plug));
    return ok ? 0 : 1;
}
