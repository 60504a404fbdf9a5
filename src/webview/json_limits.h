#pragma once
// Bounds on JSON text that comes from outside the plug-in: the page's messages and
// the lines of the browser helper.
//
// The page is content the plug-in does not control (a page may be replaced or
// broken), and a JSON tree costs tens of bytes of memory per byte of text when it
// is deeply nested, so the text is bounded before it is parsed:
//   - one page message is at most kMaxPageMessageBytes of text. The largest message
//     the page has reason to send is a few kilobytes (a key press or a tagged request
//     with a little Base64 data); the bound leaves more than ten times that.
//     The helper drops a longer message before it sends it, and the plug-in drops
//     one it receives all the same.
//   - nesting deeper than kMaxJsonDepth arrays and objects is refused before any
//     parse: the protocol's messages are flat (depth 1, the helper's lines 2).
//   - a message holding a NUL character, raw or escaped, is refused whole: no
//     message of the protocol carries one, and code that stops at the first NUL
//     would read less than the message says.

#include <cstddef>
#include <string_view>

namespace cranzel {

inline constexpr std::size_t kMaxPageMessageBytes = std::size_t{64} << 10;
inline constexpr int kMaxJsonDepth = 32;

// [any thread] Whether no array or object in `text` lies deeper than `maxDepth`
// (brackets inside strings do not count). A linear scan without allocation; it does
// not check that the text is valid JSON.
bool JsonNestingWithin(std::string_view text, int maxDepth) noexcept;

// [any thread] Whether `text` holds a NUL character: a zero byte anywhere, or the
// escape \u0000 inside a JSON string (an escaped backslash before "u0000" is none).
// A linear scan without allocation.
bool JsonTextHoldsNul(std::string_view text) noexcept;

}  // namespace cranzel
