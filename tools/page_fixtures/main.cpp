// cranzel-page-fixtures <out-dir>
//
// Writes the page tests' inputs into <out-dir> (created when missing), made by the
// plug-in's own code:
//   param-description.json  the parameter description a page load sends
//   scope-snapshot.bin      2052 bytes of a scope snapshot of a known signal
//   page-scripts.txt        the scripts the web view injects into every page, one per line
//   web-js/message_tags.js, web-js/control_mappings.js, web-js/editor_size.js,
//   web-styles/editor_size.css
//                           the page's files that repeat plug-in constants
// Exit status: 0 on success, 1 when a file cannot be written, 2 on a usage error.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "webview/web_view.h"
#include "fixture_sources.h"
#include "page_modules.h"

namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) {
        std::fprintf(stderr, "cranzel-page-fixtures: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: cranzel-page-fixtures <out-dir>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder / "web-js", error);
    if (!error) std::filesystem::create_directories(folder / "web-styles", error);
    if (error) {
        std::fprintf(stderr, "cranzel-page-fixtures: cannot create %s: %s\n", folder.string().c_str(),
                     error.message().c_str());
        return 1;
    }

    const std::string description = cranzel::fixtures::CapturedParamDescription();
    const cranzel::ScopeSnapshot snapshot = cranzel::fixtures::RenderedScopeSnapshot();
    std::string scripts;
    for (const char* script : cranzel::IWebView::kPageScripts) scripts.append(script).push_back('\n');
    const bool written = WriteFile(folder / "param-description.json", description.data(), description.size()) &&
                         WriteFile(folder / "scope-snapshot.bin", snapshot.data(), snapshot.size()) &&
                         WriteFile(folder / "page-scripts.txt", scripts.data(), scripts.size());
    const std::string tags = cranzel::fixtures::MessageTagsModule();
    const std::string mappings = cranzel::fixtures::ControlMappingsModule();
    const std::string size = cranzel::fixtures::EditorSizeModule();
    const std::string sizeStyle = cranzel::fixtures::EditorSizeStyle();
    const bool modulesWritten =
        written && WriteFile(folder / "web-js" / "message_tags.js", tags.data(), tags.size()) &&
        WriteFile(folder / "web-js" / "control_mappings.js", mappings.data(), mappings.size()) &&
        WriteFile(folder / "web-js" / "editor_size.js", size.data(), size.size()) &&
        WriteFile(folder / "web-styles" / "editor_size.css", sizeStyle.data(), sizeStyle.size());
    return modulesWritten ? 0 : 1;
}
