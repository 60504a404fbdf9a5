#pragma once
// One host block: the buffers of every bus in both directions and the ProcessData
// that points at them, in 32-bit (float) or 64-bit (double) samples. The one host
// buffer builder of the VST 3 suites, whether they drive the binding in process or
// the loaded bundle.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace cranzel::test {

// Buffers for one direction: [bus][channel][frame], and the AudioBusBuffers over them.
template <typename T>
class HostBuses {
public:
    HostBuses(const std::vector<int>& channelsPerBus, int frames) {
        samples_.resize(channelsPerBus.size());
        pointers_.resize(channelsPerBus.size());
        buffers_.resize(channelsPerBus.size());
        for (std::size_t b = 0; b < channelsPerBus.size(); ++b) {
            samples_[b].assign(static_cast<std::size_t>(channelsPerBus[b]),
                               std::vector<T>(static_cast<std::size_t>(frames)));
            for (auto& channel : samples_[b]) pointers_[b].push_back(channel.data());
            buffers_[b].numChannels = channelsPerBus[b];
            if constexpr (sizeof(T) == sizeof(double))
                buffers_[b].channelBuffers64 = pointers_[b].data();
            else
                buffers_[b].channelBuffers32 = pointers_[b].data();
        }
    }
    HostBuses(const HostBuses&) = delete;
    HostBuses& operator=(const HostBuses&) = delete;

    std::vector<T>& Channel(int bus, int channel) {
        return samples_[static_cast<std::size_t>(bus)][static_cast<std::size_t>(channel)];
    }
    void Fill(T value) {
        for (auto& bus : samples_)
            for (auto& channel : bus) std::fill(channel.begin(), channel.end(), value);
    }
    Steinberg::Vst::AudioBusBuffers& Bus(int bus) { return buffers_[static_cast<std::size_t>(bus)]; }
    Steinberg::Vst::AudioBusBuffers* Buffers() { return buffers_.empty() ? nullptr : buffers_.data(); }
    int BusCount() const { return static_cast<int>(buffers_.size()); }

private:
    std::vector<std::vector<std::vector<T>>> samples_;
    std::vector<std::vector<T*>> pointers_;
    std::vector<Steinberg::Vst::AudioBusBuffers> buffers_;
};

template <typename T>
class AudioBlock {
public:
    static constexpr Steinberg::int32 kSampleSize =
        sizeof(T) == sizeof(double) ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;

    // Channel counts per bus, and the largest block the buffers hold.
    AudioBlock(const std::vector<int>& inputChannels, const std::vector<int>& outputChannels, int capacity)
        : in(inputChannels, capacity), out(outputChannels, capacity), capacity_(capacity) {
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = kSampleSize;
        data.numInputs = in.BusCount();
        data.inputs = in.Buffers();
        data.numOutputs = out.BusCount();
        data.outputs = out.Buffers();
        data.numSamples = capacity;
    }
    // Stereo in, stereo out.
    explicit AudioBlock(int capacity) : AudioBlock({2}, {2}, capacity) {}
    AudioBlock(const AudioBlock&) = delete;
    AudioBlock& operator=(const AudioBlock&) = delete;

    std::span<T> In(int bus, int channel) { return in.Channel(bus, channel); }
    std::span<T> Out(int bus, int channel) { return out.Channel(bus, channel); }
    Steinberg::Vst::AudioBusBuffers& InBus(int bus) { return in.Bus(bus); }
    Steinberg::Vst::AudioBusBuffers& OutBus(int bus) { return out.Bus(bus); }
    int Capacity() const { return capacity_; }
    void FillOutputs(T value) { out.Fill(value); }

    HostBuses<T> in;
    HostBuses<T> out;
    Steinberg::Vst::ProcessData data;

private:
    int capacity_;
};

}  // namespace cranzel::test
