// cranzel-moduleinfo <module.so> <bundle name> <moduleinfo.json>
//
// Loads the module as a host does, asks its factory what it holds and writes the
// description hosts read from the bundle instead of loading the module. Writing from
// the built module keeps the file from ever disagreeing with the code.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "factory_description.h"
#include "vst3_module.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: cranzel-moduleinfo <module.so> <bundle name> <moduleinfo.json>\n";
        return 2;
    }
    const std::string modulePath = argv[1];
    const std::string bundleName = argv[2];
    const std::filesystem::path output = argv[3];

    std::string text;
    {
        std::string error;
        auto module = cranzel::host::Vst3Module::LoadFile(modulePath, error);
        if (!module) {
            std::cerr << "cranzel-moduleinfo: " << error << "\n";
            return 1;
        }
        text = cranzel::tools::DescribeFactory(*module->Factory(), bundleName).dump(2) + "\n";
    }

    // Written beside the target and renamed over it, so a host never reads half a file.
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::cerr << "cranzel-moduleinfo: cannot write " << partial << "\n";
            return 1;
        }
    }
    std::error_code error;
    std::filesystem::rename(partial, output, error);
    if (error) {
        std::cerr << "cranzel-moduleinfo: cannot write " << output << ": " << error.message() << "\n";
        return 1;
    }
    return 0;
}
