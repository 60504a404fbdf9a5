#pragma once
// Host-side text: the UTF-16 strings VST 3 passes, to and from the ASCII the tests
// compare with.

#include <string>

#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace cranzel::test {

// Up to the terminator or `limit` units; units beyond ASCII show as '?'.
inline std::string Narrow(const Steinberg::Vst::TChar* text, std::size_t limit = 128) {
    std::string out;
    for (std::size_t i = 0; text && i < limit && text[i]; ++i)
        out.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
    return out;
}

inline std::basic_string<Steinberg::Vst::TChar> Widen(const std::string& text) {
    std::basic_string<Steinberg::Vst::TChar> out;
    for (unsigned char c : text) out.push_back(static_cast<Steinberg::Vst::TChar>(c));
    return out;
}

}  // namespace cranzel::test
