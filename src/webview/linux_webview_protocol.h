#pragma once
// The conversation between BrowserHost (in the plug-in) and the cranzel-webview
// helper program: one JSON object per line over a stream socket of each editor's own.
//
// 0. The plug-in module keeps one helper for every editor of its host process. It
//    starts it with a sequenced-packet control socket on descriptor kHelperFd and the
//    arguments kParentPidFlag <its process id> and kLingerFlag <milliseconds>, and
//    hands it each editor as one kEditorPacket packet carrying the helper's end of a
//    new stream socket pair (SCM_RIGHTS). The helper ends when the control socket
//    closes, when the process it names ends, and when it has served no editor for
//    the linger time. Everything below happens on the editor's own socket, so no
//    editor ever sees another's messages.
// 1. The plug-in sends "configure" (parent window, user data folder, settings,
//    page-side scripts, bounds).
// 2. The helper creates its window inside the parent, creates and configures the web
//    view and answers "ready".
// 3. The plug-in sends "bounds", "navigate", "html" and "script" as its owner asks;
//    a "script" with a non-zero id is answered by "scriptResult" with the same id.
// 4. The helper reports "loaded", "message", "downloadProgress", "downloadFinished"
//    and "downloadFailed". Questions that need the owner ("allowNavigation",
//    "allowDownload", "downloadPath") carry an id; the helper keeps WebKit's decision
//    pending until the "answer" with that id arrives, so neither side ever waits.
// 5. Closing the socket ends the editor's conversation: the helper closes its view.
//    The helper hangs up by itself when the host's window goes (or there is none):
//    the plug-in reads end of file, and the helper counts the editor until the
//    plug-in has closed its end too.
//
// Bounds: a line longer than LineChannel::kMaxLineBytes is dropped by the reader as
// it streams in; a page message longer than kMaxPageMessageBytes
// (webview/json_limits.h) is never sent by the helper, and while the plug-in reads
// slower than the page posts (a flood), the helper drops the oldest page messages.
//
// Every member is optional to the reader: a message it cannot use is ignored.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "webview/browser_placement.h"

namespace cranzel::platform::webview_protocol {

// The descriptor on which the helper finds its end of the control socket.
inline constexpr int kHelperFd = 3;
// The helper's arguments: the host process to end with, and how long to stay without
// an editor.
inline constexpr const char* kParentPidFlag = "--parent-pid";
inline constexpr const char* kLingerFlag = "--linger-ms";
// The one byte of a control packet that hands over an editor's socket.
inline constexpr char kEditorPacket = 'e';

// The page's folder is served under this scheme and host: <scheme>://<host>/<file>.
// A scheme of our own, because WebKit does not let an application serve https.
inline constexpr std::string_view kPageScheme = "cranzel";
inline constexpr std::string_view kPageHost = kPageHostName;

// [any thread] Whether `uri` belongs to the page's origin: <scheme>://<host> itself,
// an address below it, or a blob made by the page (blob:<scheme>://<host>/...).
bool IsPageAddress(std::string_view uri);

// Member holding the message name.
inline constexpr const char* kKind = "kind";

// Plug-in to helper.
inline constexpr std::string_view kConfigure =
    "configure";  // parent, userDataFolder, devTools, opaque, scripts, bounds, zoom
inline constexpr std::string_view kBounds = "bounds";      // bounds [left, top, right, bottom], zoom
inline constexpr std::string_view kNavigate = "navigate";  // folder (served under the page host), uri
inline constexpr std::string_view kHtml = "html";          // html
inline constexpr std::string_view kScript = "script";      // id (0: no result wanted), script
inline constexpr std::string_view kAnswer = "answer";      // id, allow | path

// Helper to plug-in.
inline constexpr std::string_view kReady = "ready";
inline constexpr std::string_view kLoaded = "loaded";
inline constexpr std::string_view kMessage = "message";                    // json
inline constexpr std::string_view kScriptResult = "scriptResult";          // id, json (absent: no result)
inline constexpr std::string_view kAllowNavigation = "allowNavigation";    // id, uri
inline constexpr std::string_view kAllowDownload = "allowDownload";        // id, mime
inline constexpr std::string_view kDownloadPath = "downloadPath";          // id, path
inline constexpr std::string_view kDownloadProgress = "downloadProgress";  // received, total
inline constexpr std::string_view kDownloadFinished = "downloadFinished";  // path
inline constexpr std::string_view kDownloadFailed = "downloadFailed";      // path

// [any thread] One line of compact JSON; invalid UTF-8 in strings is replaced, never thrown.
std::string EncodeMessage(const nlohmann::json& message);

// [any thread] The object on a line, or nothing when the line is not a JSON object
// with a string member kKind, or is nested deeper than kMaxJsonDepth.
std::optional<nlohmann::json> DecodeMessage(const std::string& line);

// [any thread] Readers that never throw: the member's value, or `fallback` when it is
// missing or of another type.
std::string StringMember(const nlohmann::json& message, const char* name, std::string fallback = {});
long long IntegerMember(const nlohmann::json& message, const char* name, long long fallback = 0);
double NumberMember(const nlohmann::json& message, const char* name, double fallback = 0.0);
bool BoolMember(const nlohmann::json& message, const char* name, bool fallback = false);
bool HasString(const nlohmann::json& message, const char* name);

}  // namespace cranzel::platform::webview_protocol
