#pragma once
// The record a plug-in hands to the framework constructors to describe itself.
// A plain temporary of the plug-in's constructor: every framework base copies what
// it needs and keeps no pointer into it.

#include <cstdint>

namespace cranzel {

// Packs a four-character code with the first character in the most significant byte.
constexpr int32_t FourCharCode(const char (&c)[5]) {
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8) |
                                static_cast<uint32_t>(static_cast<uint8_t>(c[3])));
}

struct PluginConfig {
    int32_t paramCount = 0;
    int32_t presetCount = 0;
    const char* channelIoSpec = "";
    const char* effectName = "";
    const char* productTitle = "";
    const char* vendorName = "";
    int32_t versionCode = 0;
    int32_t effectId = 0;
    int32_t vendorId = 0;
    int32_t latencySamples = 0;
    bool acceptsMidi = false;
    bool emitsMidi = false;
    bool usesMpe = false;
    bool chunkState = false;
    int32_t effectKind = 0;  // 0 audio effect, 1 instrument, 2 MIDI effect
    bool hasEditor = false;
    int32_t editorWidth = 0;
    int32_t editorHeight = 0;
    int32_t editorMinWidth = 0;
    int32_t editorMaxWidth = 0;
    int32_t editorMinHeight = 0;
    int32_t editorMaxHeight = 0;
    bool hostCanResize = false;
    const char* bundleId = "";
    const char* appGroupId = "";
};

}  // namespace cranzel
