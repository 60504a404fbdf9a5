/*
 * Converts between JSON objects and the single text lines that the channel carries. Decoding
 * checks only the nesting, the object form and the kind member; the other members are checked one
 * at a time by the typed readers, so a wrong type costs only that member.
 */
#include "webview/linux_webview_protocol.h"

#include "webview/json_limits.h"
#include "webview/page_origin.h"

namespace cranzel::platform::webview_protocol {

bool IsPageAddress(std::string_view uri) { return platform::IsPageAddress(kPageScheme, uri); }

std::string EncodeMessage(const nlohmann::json& message) {
    // Indent -1 gives compact output, and dump escapes newlines inside strings, so the result
    // cannot break the one-line framing.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<nlohmann::json> DecodeMessage(const std::string& line) {
    if (!JsonNestingWithin(line, kMaxJsonDepth)) return std::nullopt;  // no tree for deep text
    // With exceptions off, bad text yields a discarded value, which the object test below rejects.
    nlohmann::json message = nlohmann::json::parse(line, nullptr, false);
    if (!message.is_object()) return std::nullopt;
    const auto kind = message.find(kKind);
    if (kind == message.end() || !kind->is_string()) return std::nullopt;
    return message;
}

std::string StringMember(const nlohmann::json& message, const char* name, std::string fallback) {
    const auto it = message.find(name);
    if (it == message.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

long long IntegerMember(const nlohmann::json& message, const char* name, long long fallback) {
    const auto it = message.find(name);
    // A float such as 3.0 is not an integer here and gives the fallback; NumberMember takes both.
    if (it == message.end() || !it->is_number_integer()) return fallback;
    return it->get<long long>();
}

double NumberMember(const nlohmann::json& message, const char* name, double fallback) {
    const auto it = message.find(name);
    if (it == message.end() || !it->is_number()) return fallback;
    return it->get<double>();
}

bool BoolMember(const nlohmann::json& message, const char* name, bool fallback) {
    const auto it = message.find(name);
    if (it == message.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

// Tells an empty string from a missing one, which StringMember's default fallback cannot.
bool HasString(const nlohmann::json& message, const char* name) {
    const auto it = message.find(name);
    return it != message.end() && it->is_string();
}

}  // namespace cranzel::platform::webview_protocol
