/*
 * Converts text between the framework's 8-bit strings and the host's UTF-16 ones. Two of the
 * functions copy unit by unit without interpreting anything; the third decodes surrogate pairs and
 * writes real UTF-8. A null input gives empty text in all three.
 */
#include "vst3/vst3_text.h"

namespace cranzel::vst3 {

void WidenBytes(const char* text, Steinberg::Vst::String128 out) noexcept {
    int n = 0;
    // Going through unsigned char keeps byte 0xE9 as 0x00E9, where a signed char would widen to
    // 0xFFE9. Stopping at 127 leaves out[127] for the terminator.
    if (text)
        for (; n < kString128Chars && text[n] != '\0'; ++n)
            out[n] = static_cast<Steinberg::Vst::TChar>(static_cast<unsigned char>(text[n]));
    out[n] = 0;
}

std::string NarrowLowBytes(const Steinberg::Vst::TChar* text, std::size_t maxChars) {
    std::string result;
    if (!text) return result;
    for (std::size_t i = 0; i < maxChars && text[i] != 0; ++i)
        result.push_back(static_cast<char>(static_cast<unsigned char>(text[i] & 0xFF)));
    return result;
}

std::string Utf16ToUtf8(const Steinberg::Vst::TChar* text, std::size_t length) {
    std::string result;
    if (!text) return result;
    for (std::size_t i = 0; i < length && text[i] != 0; ++i) {
        char32_t c = static_cast<char16_t>(text[i]);
        if (c >= 0xD800 && c <= 0xDBFF) {
            const bool paired = i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
            if (!paired) return {};
            // The pre-increment consumes the low surrogate too. D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char16_t>(text[++i]) - 0xDC00);
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return {};
        }
        if (c < 0x80) {
            result.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            // U+00E9 becomes C3 A9: the upper bits go into the lead byte, the low six into the
            // next.
            result.push_back(static_cast<char>(0xC0 | (c >> 6)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            result.push_back(static_cast<char>(0xE0 | (c >> 12)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            result.push_back(static_cast<char>(0xF0 | (c >> 18)));
            result.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            result.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return result;
}

}  // namespace cranzel::vst3
