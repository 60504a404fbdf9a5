#pragma once
// Text at the VST 3 boundary. The framework works in 8-bit text; the host speaks
// UTF-16 in fixed 128-unit strings. Names and display texts go out widened byte by
// byte (the framework's texts are ASCII in practice), the host's name comes in
// narrowed to the low 8 bits of each unit, and free text the host hands over (track
// names, typed values) is converted to UTF-8 properly.

#include <cstddef>
#include <string>

#include "pluginterfaces/vst/vsttypes.h"

namespace cranzel::vst3 {

inline constexpr int kString128Chars = 127;  // a String128 keeps one unit for its terminator

// [any thread] Widens `text` byte by byte into `out`, at most 127 characters, always
// terminated. A null text gives an empty string.
void WidenBytes(const char* text, Steinberg::Vst::String128 out) noexcept;

// [any thread] The low 8 bits of each unit up to the terminator, at most `maxChars`.
std::string NarrowLowBytes(const Steinberg::Vst::TChar* text, std::size_t maxChars);

// [any thread] UTF-16 (up to `length` units or the first 0 unit) as UTF-8. An
// unpaired surrogate makes the whole text invalid: the result is then empty.
std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, std::size_t length);

}  // namespace cranzel::vst3
