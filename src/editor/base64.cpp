/*
 * Converts bytes to Base64 text and back. Encoding turns every full group of three bytes into four
 * characters and fills up a shorter tail with "=". Decoding lets Base64DecodedSize fix the
 * result's length first, then gathers six bits per character in a small accumulator. Its lookup
 * table is derived from the encoder's alphabet at compile time, so both directions agree on the
 * characters.
 */
#include "editor/base64.h"

#include <array>
#include <climits>

namespace cranzel {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> MakeDecodeTable() {
    std::array<int8_t, 256> table{};
    table.fill(kNotInAlphabet);
    for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr std::array<int8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(Base64EncodedLength(bytes.size()));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += kAlphabet[(group >> 6) & 63];
        text += kAlphabet[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing bytes count as zero bits. A single byte 0x4D gives the indexes 19 and 16, so
        // the text ends in "TQ==".
        const uint32_t group = (uint32_t{bytes[i]} << 16) | (rest == 2 ? uint32_t{bytes[i + 1]} << 8 : 0u);
        text += kAlphabet[(group >> 18) & 63];
        text += kAlphabet[(group >> 12) & 63];
        text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

// "TQ==" gives 3 - 2 = 1, six characters without fill give 3 + 1 = 4, and "=" alone gives 0 - 1 =
// -1.
int64_t Base64DecodedSize(std::string_view text) noexcept {
    const std::size_t length = text.size();
    int64_t fill = 0;
    if (length >= 2 && text[length - 2] == '=')
        fill = 2;
    else if (length >= 1 && text[length - 1] == '=')
        fill = 1;
    // In 64 bits, so that the product cannot wrap for any text that fits in memory.
    return static_cast<int64_t>(length / 4 * 3 + length % 4 * 3 / 4) - fill;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
    const int64_t size = Base64DecodedSize(text);
    if (size < 0 || size > INT_MAX) return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size), 0);

    std::size_t filled = 0;
    uint32_t bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        // The text can hold more bytes than the computed size: "AAAA=" has size 2, yet its four
        // letters carry three bytes. Without this check the third would land past the vector's
        // end.
        if (filled == bytes.size()) break;
        // The cast keeps characters from 0x80 up from becoming negative indexes where char is
        // signed.
        const int8_t value = kDecodeTable[static_cast<uint8_t>(c)];
        if (value == kNotInAlphabet) break;
        bits = (bits << 6) | static_cast<uint32_t>(value);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes[filled++] = static_cast<uint8_t>(bits >> bitCount);
            // Drops the bits just written; the 0, 2 or 4 left over begin the next byte.
            bits &= (1u << bitCount) - 1;
        }
    }
    return bytes;
}

}  // namespace cranzel
