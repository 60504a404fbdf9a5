#include "editor/editor_scripts.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "editor/base64.h"
#include "platform/c_locale.h"

namespace cranzel {
namespace {

// Formats in the C locale into a text of at most maxLength characters.
template <typename... Args>
std::string FormatScript(int maxLength, const char* format, Args... args) {
    const std::size_t limit = static_cast<std::size_t>(std::max(maxLength, 0));
    const int needed = FormatC(nullptr, 0, format, args...);
    if (needed <= 0) return {};
    std::string text(std::min(static_cast<std::size_t>(needed), limit), '\0');
    // One more byte for the terminating zero snprintf always writes; the string's own
    // terminator provides it.
    FormatC(text.data(), text.size() + 1, format, args...);
    return text;
}

}  // namespace

std::span<const uint8_t> PayloadBytes(int dataSize, const void* data) noexcept {
    if (!data || dataSize <= 0) return {};
    return {static_cast<const uint8_t*>(data), static_cast<std::size_t>(dataSize)};
}

std::string ParameterValueScript(int paramIdx, double normalized, int maxLength) {
    return FormatScript(maxLength, "SPVFD(%i, %f)", paramIdx, normalized);
}

std::string ControlValueScript(int ctrlTag, double value, int maxLength) {
    return FormatScript(maxLength, "SCVFD(%i, %f)", ctrlTag, value);
}

std::string ControlMessageScript(int ctrlTag, int msgTag, std::span<const uint8_t> data, int maxLength) {
    const std::string base64 = Base64Encode(data);
    return FormatScript(maxLength, "SCMFD(%i, %i, %i, '%s')", ctrlTag, msgTag, static_cast<int>(data.size()),
                        base64.c_str());
}

std::string DataMessageScript(int msgTag, std::span<const uint8_t> data, int maxLength) {
    const std::string base64 = Base64Encode(data);
    // The page's decoder counts the sender's terminating zero: length + 1, or 0 for
    // no data at all.
    const int lengthWithTerminator = data.empty() ? 0 : static_cast<int>(base64.size()) + 1;
    return FormatScript(maxLength, "SAMFD(%i, %i, '%s')", msgTag, lengthWithTerminator, base64.c_str());
}

std::string MidiMessageScript(const MidiMessage& message, int maxLength) {
    return FormatScript(maxLength, "SMMFD(%i, %i, %i)", int{message.status}, int{message.data1}, int{message.data2});
}

}  // namespace cranzel
