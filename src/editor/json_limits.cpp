/*
 * Walks JSON text once, without parsing or allocating, and stops at the first bracket that goes
 * deeper than the limit, so hostile nesting can be refused cheaply.
 */
#include "editor/json_limits.h"

namespace cranzel {

bool JsonNestingWithin(std::string_view text, int maxDepth) noexcept {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        // Brackets inside strings don't count, and an escaped quote doesn't end one: "[{" in
        // quotes leaves depth unchanged.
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

}  // namespace cranzel
