/*
 * Answers the web views' requests for the plug-in's page scheme with files from disk. Each request
 * is matched to its view's folder, its path is resolved there by ResolveServedFile, and the file
 * is read whole into memory and sent with a status and content type. A request that yields no file
 * is still answered, with the reason phrase as its text.
 */
#include "page_scheme.h"

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "webview/linux_webview_protocol.h"
#include "served_file.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;

namespace {

// Serves both as the status line's phrase and as the error body; a status not listed reads "Not
// Found".
const char* ReasonFor(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        default: return "Not Found";
    }
}

}  // namespace

PageScheme::PageScheme(WebKitWebContext* context) {
    const std::string scheme(protocol::kPageScheme);
    // The context keeps the raw `this` with no destroy notify, so this object must exist for as
    // long as requests can arrive.
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), &PageScheme::OnRequest, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
}

void PageScheme::OnRequest(WebKitURISchemeRequest* request, gpointer self) {
    static_cast<PageScheme*>(self)->Answer(request);
}

std::string PageScheme::FolderFor(WebKitURISchemeRequest* request) const {
    const auto found = folders_.find(webkit_uri_scheme_request_get_web_view(request));
    // A view without an entry gets an empty folder, which Answer passes on as it is.
    return found == folders_.end() ? std::string() : found->second;
}

void PageScheme::Answer(WebKitURISchemeRequest* request) {
    ServedFile file;
    // The encoded flag leaves percent escapes in the path, so ResolveServedFile receives them
    // undecoded.
    if (GUri* uri = g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr)) {
        const char* host = g_uri_get_host(uri);
        const std::string expected(protocol::kPageHost);
        if (host && g_ascii_strcasecmp(host, expected.c_str()) == 0)
            file = ResolveServedFile(FolderFor(request), g_uri_get_path(uri));
        g_uri_unref(uri);
    }

    GBytes* body = nullptr;
    const char* contentType = "text/plain";
    if (file.status == 200) {
        gchar* contents = nullptr;
        gsize length = 0;
        // A file that resolved may still fail to read, for instance when just deleted; the status
        // then changes too, so that it matches the body.
        if (g_file_get_contents(file.path.c_str(), &contents, &length, nullptr)) {
            // Takes over `contents`, which must not be freed here.
            body = g_bytes_new_take(contents, length);
            contentType = ContentTypeFor(file.path);
        } else {
            file.status = 404;
        }
    }
    // `contentType` is still text/plain here, as it changes only together with a body. A 403 sends
    // "Forbidden", 9 bytes.
    if (!body) {
        const char* reason = ReasonFor(file.status);
        body = g_bytes_new(reason, strlen(reason));
    }

    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(file.status), ReasonFor(file.status));
    webkit_uri_scheme_response_set_content_type(response, contentType);
    // The type as a header too, so that the page's fetch sees it like from a server.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", contentType);
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
    webkit_uri_scheme_request_finish_with_response(request, response);
    // These drop only our own references; the headers were given away above and get no unref.
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(body);
}

}  // namespace cranzel::webview
