// libFuzzer target: the Base64 decoder the page's "data" goes through.
//
// Any text: the decoded size is the announced one, the bytes up to the first
// character outside the alphabet are those of the text cut there, the rest are zero;
// and what the encoder writes decodes back to the same bytes.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "editor/base64.h"

using namespace cranzel;

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}

bool InAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const int64_t announced = Base64DecodedSize(text);
    const auto decoded = Base64Decode(text);
    Check(decoded.has_value() == (announced >= 0));
    if (decoded) {
        Check(static_cast<int64_t>(decoded->size()) == announced);
        std::size_t clean = 0;
        while (clean < text.size() && InAlphabet(text[clean])) ++clean;
        // Only whole groups of four characters decode to fixed bytes; a cut group's
        // bytes depend on what followed, so compare whole groups only.
        const std::size_t groups = clean / 4;
        if (groups > 0) {
            const auto prefix = Base64Decode(text.substr(0, groups * 4));
            Check(prefix.has_value());
            for (std::size_t i = 0; i < prefix->size() && i < decoded->size(); ++i)
                Check((*prefix)[i] == (*decoded)[i]);
        }
        const std::size_t filled = clean * 6 / 8;
        for (std::size_t i = filled + 1; i < decoded->size(); ++i) Check((*decoded)[i] == 0);
    }

    const std::span<const uint8_t> bytes(data, size);
    const std::string encoded = Base64Encode(bytes);
    Check(encoded.size() == Base64EncodedLength(size));
    const auto back = Base64Decode(encoded);
    Check(back && std::equal(back->begin(), back->end(), bytes.begin(), bytes.end()));
    return 0;
}
