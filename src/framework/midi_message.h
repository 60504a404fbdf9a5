#pragma once
// MIDI and system-exclusive records shared by the processor core, the API base's
// transfer queues, the editor protocol and the VST 3 event paths.

#include <cstdint>

namespace cranzel {

struct MidiMessage {
    int32_t offset = 0;  // sample offset inside the block
    uint8_t status = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};
static_assert(sizeof(MidiMessage) == 8, "a MIDI message occupies 8 bytes in a queue cell");

struct SysExMessage {
    int32_t offset = 0;
    int32_t size = 0;
    const uint8_t* data = nullptr;  // not owned
};

}  // namespace cranzel
