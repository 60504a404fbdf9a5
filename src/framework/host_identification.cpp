#include "framework/host_identification.h"

#include <cstdio>
#include <cstring>

#include "framework/api_base.h"
#include "framework/trace.h"

namespace cranzel {
namespace {
struct HostRow {
    const char* text;
    HostKind kind;
};

// Searched in this order: the first text found anywhere in the name wins, so a
// longer name must come before any shorter text it contains ("wavelab elements"
// before "wavelab"). The numbers are fixed; they do not follow the order.
constexpr HostRow kHostTable[] = {
    {"reaper", kHostReaper},
    {"protools", kHostProTools},
    {"cubase", kHostCubase},
    {"nuendo", kHostNuendo},
    {"cakewalk", kHostSonar},
    {"vegas", kHostVegas},
    {"fruity", kHostFL},
    {"samplitude", kHostSamplitude},
    {"live", kHostAbletonLive},
    {"tracktion", kHostTracktion},
    {"ntracks", kHostNTracks},
    {"melodyne", kHostMelodyneStudio},
    {"vstmanlib", kHostVSTScanner},
    {"aulab", kHostAULab},
    {"forte", kHostForte},
    {"chainer", kHostChainer},
    {"audition", kHostAudition},
    {"orion", kHostOrion},
    {"bias", kHostBias},
    {"sawstudio", kHostSAWStudio},
    {"logic", kHostLogic},
    {"garageband", kHostGarageBand},
    {"digital", kHostDigitalPerformer},
    {"audiomulch", kHostAudioMulch},
    {"presonus", kHostStudioOne},
    {"vst3plugintesthost", kHostVST3TestHost},
    {"ardour", kHostArdour},
    {"renoise", kHostRenoise},
    {"openmpt", kHostOpenMPT},
    {"wavelab elements", kHostWaveLabElements},
    {"wavelab", kHostWaveLab},
    {"twistedwave", kHostTwistedWave},
    {"bitwig studio", kHostBitwig},
    {"reason", kHostReason},
    {"gwvst", kHostGoldWave5x},
    {"waveform", kHostWaveform},
    {"audacity", kHostAudacity},
    {"acoustica", kHostAcoustica},
    {"plugindoctor", kHostPluginDoctor},
    {"izotope rx", kHostiZotopeRX},
    {"savihost", kHostSAVIHost},
    {"blue cat's vst host", kHostBlueCat},
    {"mixbus", kHostMixbus},
    {"standalone", kHostStandalone},
    {"www", kHostWWW},
};

constexpr std::size_t kMaxNameBytes = 255;
}  // namespace

int32_t IdentifyHost(const char* name) noexcept {
    char lower[kMaxNameBytes + 1] = {};
    if (name) {
        const std::size_t length = strnlen(name, kMaxNameBytes);
        for (std::size_t i = 0; i < length; ++i) {
            const char c = name[i];
            // Only A to Z: the host's name may be UTF-8, whose bytes stay as they are.
            lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
    }
    for (const HostRow& row : kHostTable)
        if (std::strstr(lower, row.text)) return row.kind;
    return kHostUnknown;
}

void IPlugAPIBase::SetHost(const char* name, int version) {
    hostName_ = name ? name : "";
    hostKind_ = IdentifyHost(hostName_.c_str());
    hostVersion_ = version;
    // Packed as 0xMMMMmmpp: major in the high 16 bits, minor and patch a byte each.
    char versionText[32];
    std::snprintf(versionText, sizeof versionText, "v%d.%d.%d", version >> 16, (version >> 8) & 0xFF, version & 0xFF);
    CRANZEL_TRACE("host_%sknown:%s:%s", hostKind_ == kHostUnknown ? "un" : "", hostName_.c_str(), versionText);
    HostSpecificSetup();
    OnHostKnown();
}

}  // namespace cranzel
