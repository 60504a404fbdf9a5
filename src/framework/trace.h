#pragma once
// The framework's trace call. Its output is discarded: nothing is formatted unless a
// sink has been installed, which only tests do, to read what a call would have said.

#include <functional>
#include <string_view>

namespace cranzel {

// [any thread] Formats into a fixed stack buffer only while a sink is installed;
// never allocates otherwise, so it is safe on the audio thread.
[[gnu::format(printf, 3, 4)]] void TraceMessage(const char* function, int line, const char* format, ...) noexcept;

#define CRANZEL_TRACE(...) ::cranzel::TraceMessage(__func__, __LINE__, __VA_ARGS__)

// [any thread, while no plug-in runs] Receives every formatted trace line; an empty function discards again.
using TraceSink = std::function<void(std::string_view function, std::string_view text)>;
void SetTraceSink(TraceSink sink);

}  // namespace cranzel
