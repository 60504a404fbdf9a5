#include "vst3/speaker_arrangement.h"

#include <bit>
#include <cstdint>

namespace cranzel {

Steinberg::Vst::SpeakerArrangement ArrangementForChannelCount(int channels) noexcept {
    switch (channels) {
        case 1: return 0x80000;           // M
        case 2: return 0x3;               // L R
        case 3: return 0x7;               // L R C
        case 4: return 0xF00000;          // ambisonics ACN 0-3
        case 5: return 0x37;              // L R C Ls Rs
        case 6: return 0x3F;              // L R C LFE Ls Rs
        case 7: return 0xF7;              // L R C Ls Rs Lc Rc
        case 8: return 0x63F;             // L R C LFE Ls Rs Sl Sr
        case 9: return 0x7C000F00000;     // ambisonics ACN 0-8
        case 10: return 0x300063F;        // 7.1 plus Tsl Tsr
        case 16: return 0x3FFC000F00000;  // ambisonics ACN 0-15
        default: return 0;
    }
}

int ChannelCountOfArrangement(Steinberg::Vst::SpeakerArrangement arrangement) noexcept {
    return std::popcount(static_cast<uint64_t>(arrangement));
}

}  // namespace cranzel
