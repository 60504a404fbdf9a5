#include "editor/editor_bootstrap.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <system_error>

#include "editor/web_view_editor_delegate.h"
#include "framework/utf8_path.h"
#include "platform/module_path.h"

namespace cranzel {
namespace {

// Shown when the page is missing. It stays in the language and with the entities the
// plug-in has always shown; %s receives the escaped module path.
constexpr const char* kFallbackPageTemplate =
    "<body style='font-family:sans-serif;background:#222;color:#eee;padding:16px'>"
    "<h3>CRANZEL: no se encontr&oacute; la interfaz</h3>"
    "<p>Este plugin se carg&oacute; desde:<br><code>%s</code></p>"
    "<p>Falta la carpeta <code>Contents\\Resources\\web</code>. "
    "Carg&aacute; el bundle completo <code>Cranzel.vst3</code> (carpeta), no el binario suelto.</p></body>";

// Whether the file system knows an entry at `path`, following links. Errors other
// than absence count as absence too: the search must not stop the editor.
bool EntryExists(const std::filesystem::path& path) {
    std::error_code error;
    const bool exists = std::filesystem::exists(path, error);
    return exists && !error;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            case '\'': escaped += "&#39;"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

std::string FallbackPageHtml(std::string_view modulePath) {
    const std::string escaped = EscapeHtml(modulePath);
    std::array<char, kFallbackPageBufferBytes> page{};
    const int length = std::snprintf(page.data(), page.size(), kFallbackPageTemplate, escaped.c_str());
    if (length < 0) return {};
    return std::string(page.data(), std::min(static_cast<std::size_t>(length), page.size() - 1));
}

std::string FindEditorPageFor(const std::string& modulePath) {
    // No module path, no folder: a search relative to the host's working folder
    // could pick up any page at all.
    if (modulePath.empty()) return {};
    try {
        // The module path is UTF-8 whatever the system's narrow encoding is.
        const std::filesystem::path module = PathFromUtf8(modulePath);
        const std::filesystem::path moduleFolder = module.parent_path();
        const std::filesystem::path contentsFolder = moduleFolder.parent_path();
        const std::filesystem::path candidates[] = {
            contentsFolder / "Resources" / "web" / "index.html",
            moduleFolder / "web" / "index.html",
        };
        for (const std::filesystem::path& candidate : candidates)
            if (EntryExists(candidate)) return Utf8FromPath(candidate);
    } catch (const std::exception&) {
        // Text that names no path finds no page; the fallback page follows.
    }
    return {};
}

EditorPageLocation FindEditorPage() {
    EditorPageLocation location;
    location.modulePath = platform::ModulePath(platform::PublishedModuleInstance());
    location.pagePath = FindEditorPageFor(location.modulePath);
    return location;
}

void RunEditorStartup(WebViewEditorDelegate& editor) noexcept {
    try {
        editor.SetBrowserBounds(0.0f, 0.0f, static_cast<float>(editor.EditorWidth()),
                                static_cast<float>(editor.EditorHeight()), editor.EditorScale());
        const EditorPageLocation location = FindEditorPage();
        if (!location.pagePath.empty())
            editor.NavigateToFile(location.pagePath);
        else
            editor.NavigateToHtml(FallbackPageHtml(location.modulePath));
    } catch (const std::exception&) {
        // Out of memory while building a path or the page: the editor area stays empty.
    }
}

}  // namespace cranzel
