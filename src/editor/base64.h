#pragma once
// Base64 as the page and the plug-in exchange it: the standard alphabet
// ("A"-"Z", "a"-"z", "0"-"9", "+", "/"), "=" filling the last group, no line breaks.
//
// The decoder sizes its result from the text's length and fill characters alone,
// decodes until the first character outside the alphabet and leaves the rest zero,
// so a damaged text still yields the size the page meant; a text whose size comes
// out negative ("=", "==") carries no payload at all.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cranzel {

// [any thread] 4 × ⌈size / 3⌉: the length of the encoded text of `size` bytes.
constexpr std::size_t Base64EncodedLength(std::size_t size) noexcept { return (size + 2) / 3 * 4; }

// [any thread] The encoded text; empty for no bytes.
std::string Base64Encode(std::span<const uint8_t> bytes);

// [any thread] ⌊3 × L / 4⌋ − p for a text of L bytes, p being 2 when the
// second-to-last character is "=", else 1 when the last one is, else 0. Negative for
// texts that carry no payload.
int64_t Base64DecodedSize(std::string_view text) noexcept;

// [any thread] Exactly Base64DecodedSize(text) bytes, decoded from the start of the
// text until they are full or a character outside the alphabet is met; bytes not
// reached stay 0. Nothing when the size is negative or does not fit an int.
std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text);

}  // namespace cranzel
