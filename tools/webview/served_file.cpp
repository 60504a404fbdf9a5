/*
 * Turns a request path into a file that may be served and picks its content type. The path is
 * decoded first, then resolved by the file system, and only the resolved result is compared with
 * the folder, so escapes, ".." and symbolic links are judged by where they lead. Nothing is kept
 * between calls; each one looks at the disk anew.
 */
#include "served_file.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <optional>
#include <sys/stat.h>
#include <utility>

namespace cranzel::webview {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes one pass of escapes: "%2e" gives 2 * 16 + 14 = 46, a dot. Returns nothing when an escape
// is cut short or holds a character that is no hex digit.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded.push_back(text[i]);
            continue;
        }
        // Both digits must exist: "%2" has size 2, and 0 + 2 >= 2 refuses it, while "%20" has size
        // 3 and passes.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return decoded;
}

// realpath also fails for a path that does not exist, which is how a missing file becomes a 404.
std::optional<std::string> RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) return std::nullopt;
    return std::string(resolved);
}

// Only `a` is folded to lower case; `b` has to be in lower case already.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

}  // namespace

ServedFile ResolveServedFile(const std::string& folder, std::string_view requestPath) {
    if (folder.empty()) return {404, {}};
    const std::optional<std::string> root = RealPath(folder);
    if (!root) return {404, {}};

    std::optional<std::string> relative = PercentDecode(requestPath);
    // A decoded zero byte would end the C string early, so the file system would see a shorter
    // path than the one requested.
    if (!relative || relative->find('\0') != std::string::npos) return {400, {}};
    while (!relative->empty() && relative->front() == '/') relative->erase(0, 1);
    if (relative->empty()) return {404, {}};

    const std::optional<std::string> target = RealPath(*root + "/" + *relative);
    if (!target) return {404, {}};
    // The closing slash keeps out siblings that share the beginning: for the root "/data/page",
    // the file "/data/page2/x" does not match "/data/page/". The root "/" already ends in one.
    const std::string prefix = *root == "/" ? *root : *root + "/";
    if (target->compare(0, prefix.size(), prefix) != 0 || target->size() == prefix.size()) return {403, {}};

    struct stat info {};
    // Folders, pipes and devices stop here; reading a pipe, for one, could block the caller.
    if (stat(target->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {404, {}};
    return {200, *target};
}

const char* ContentTypeFor(std::string_view fileName) {
    // The extensions are in lower case, as EqualsIgnoringCase needs for its second argument.
    static constexpr std::array<std::pair<std::string_view, const char*>, 24> kTypes{{
        {"html", "text/html"},        {"htm", "text/html"},     {"js", "text/javascript"},
        {"mjs", "text/javascript"},   {"css", "text/css"},      {"json", "application/json"},
        {"map", "application/json"},  {"svg", "image/svg+xml"}, {"png", "image/png"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},   {"gif", "image/gif"},
        {"webp", "image/webp"},       {"ico", "image/x-icon"},  {"woff2", "font/woff2"},
        {"woff", "font/woff"},        {"ttf", "font/ttf"},      {"otf", "font/otf"},
        {"wasm", "application/wasm"}, {"txt", "text/plain"},    {"xml", "application/xml"},
        {"wav", "audio/wav"},         {"mp3", "audio/mpeg"},    {"ogg", "audio/ogg"},
    }};
    // The folders are cut off first, so that a dot in one of them is not taken for an extension:
    // "/a.b/readme" has none.
    const auto slash = fileName.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
    // The last dot counts, so "app.min.js" is looked up as "js".
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    const std::string_view extension = name.substr(dot + 1);
    for (const auto& [known, type] : kTypes)
        if (EqualsIgnoringCase(extension, known)) return type;
    return "application/octet-stream";
}

}  // namespace cranzel::webview
