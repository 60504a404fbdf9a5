#pragma once
// HostBus: one bus of host channel buffers with the pointer array a host passes to
// the processor core (AttachHostBuffers), in 32-bit (float) or 64-bit (double)
// samples. The format-free counterpart of AudioBlock (audio_block.h).

#include <cstddef>
#include <vector>

namespace cranzel::test {

template <typename T>
struct HostBus {
    HostBus(int channels, int frames)
        : data(static_cast<std::size_t>(channels), std::vector<T>(static_cast<std::size_t>(frames))) {
        for (auto& channel : data) pointers.push_back(channel.data());
    }
    void* const* Pointers() const { return pointers.data(); }
    std::vector<std::vector<T>> data;
    std::vector<void*> pointers;
};

}  // namespace cranzel::test
