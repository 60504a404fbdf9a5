#pragma once
// Which file of the page's folder answers a request, and as what type.
// Pure file-system logic without the toolkit, so that it can be tested on its own.

#include <string>
#include <string_view>

namespace cranzel::webview {

struct ServedFile {
    int status = 404;  // 200, 400, 403 or 404
    std::string path;  // the file's real path when status is 200
};

// [any thread] Resolves the percent-encoded request path `requestPath` ("/index.html")
// inside `folder`. Only regular files whose real path (symbolic links followed) lies
// inside the folder's real path are served: ".." and links that lead out are 403, a
// missing file, a folder or an empty mapping are 404, a malformed escape is 400.
ServedFile ResolveServedFile(const std::string& folder, std::string_view requestPath);

// [any thread] The content type for a file name, by its extension (case-insensitive);
// "application/octet-stream" for the unknown.
const char* ContentTypeFor(std::string_view fileName);

}  // namespace cranzel::webview
