/*
 * Two single-pass scans over raw JSON text, each tracking whether it is inside a string so that
 * brackets and escapes count only where they have meaning.
 */
#include "webview/json_limits.h"

namespace cranzel {

bool JsonNestingWithin(std::string_view text, int maxDepth) noexcept {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                // With maxDepth 1, "[[" reaches 2 and fails at the second bracket, without reading
                // the rest.
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                // Closers without openers never buy depth for later openers.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

bool JsonTextHoldsNul(std::string_view text) noexcept {
    if (text.find('\0') != std::string_view::npos) return true;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!inString) {
            inString = c == '"';
            continue;
        }
        if (c == '"') {
            inString = false;
        } else if (c == '\\') {
            // substr shortens itself near the end, and i + 1 is at most size(), so a lone final
            // backslash does not throw.
            if (text.substr(i + 1, 5) == "u0000") return true;
            ++i;  // the escaped character, a backslash or quote included
        }
    }
    return false;
}

}  // namespace cranzel
