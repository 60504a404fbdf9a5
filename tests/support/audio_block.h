#pragma once
// One host block: the buffers of every bus in both directions and the ProcessData
// that points at them, in 32-bit (float) or 64-bit (double) samples.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

namespace cranzel::test {

template <typename T>
class AudioBlock {
public:
    static constexpr Steinberg::int32 kSampleSize =
        sizeof(T) == sizeof(double) ? Steinberg::Vst::kSample64 : Steinberg::Vst::kSample32;

    // Channel counts per bus, and the largest block the buffers hold.
    AudioBlock(std::vector<int> inputChannels, std::vector<int> outputChannels, int capacity)
        : capacity_(capacity) {
        Build(inputChannels, inputSamples_, inputPointers_, inputBuses_);
        Build(outputChannels, outputSamples_, outputPointers_, outputBuses_);
        data.processMode = Steinberg::Vst::kRealtime;
        data.symbolicSampleSize = kSampleSize;
        data.numInputs = static_cast<Steinberg::int32>(inputBuses_.size());
        data.inputs = inputBuses_.empty() ? nullptr : inputBuses_.data();
        data.numOutputs = static_cast<Steinberg::int32>(outputBuses_.size());
        data.outputs = outputBuses_.empty() ? nullptr : outputBuses_.data();
        data.numSamples = capacity;
    }
    // Stereo in, stereo out.
    explicit AudioBlock(int capacity) : AudioBlock({2}, {2}, capacity) {}
    AudioBlock(const AudioBlock&) = delete;
    AudioBlock& operator=(const AudioBlock&) = delete;

    std::span<T> In(int bus, int channel) { return Span(inputSamples_, bus, channel); }
    std::span<T> Out(int bus, int channel) { return Span(outputSamples_, bus, channel); }
    Steinberg::Vst::AudioBusBuffers& InBus(int bus) { return inputBuses_[static_cast<std::size_t>(bus)]; }
    Steinberg::Vst::AudioBusBuffers& OutBus(int bus) { return outputBuses_[static_cast<std::size_t>(bus)]; }
    int Capacity() const { return capacity_; }

    void FillOutputs(T value) {
        for (auto& bus : outputSamples_)
            for (auto& channel : bus) std::fill(channel.begin(), channel.end(), value);
    }

    Steinberg::Vst::ProcessData data;

private:
    using Samples = std::vector<std::vector<std::vector<T>>>;

    void Build(const std::vector<int>& channels, Samples& samples, std::vector<std::vector<T*>>& pointers,
               std::vector<Steinberg::Vst::AudioBusBuffers>& buses) {
        samples.resize(channels.size());
        pointers.resize(channels.size());
        buses.resize(channels.size());
        for (std::size_t b = 0; b < channels.size(); ++b) {
            samples[b].assign(static_cast<std::size_t>(channels[b]), std::vector<T>(static_cast<std::size_t>(capacity_)));
            for (auto& channel : samples[b]) pointers[b].push_back(channel.data());
            buses[b].numChannels = channels[b];
            if constexpr (kSampleSize == Steinberg::Vst::kSample64)
                buses[b].channelBuffers64 = pointers[b].data();
            else
                buses[b].channelBuffers32 = pointers[b].data();
        }
    }

    static std::span<T> Span(Samples& samples, int bus, int channel) {
        return samples[static_cast<std::size_t>(bus)][static_cast<std::size_t>(channel)];
    }

    int capacity_;
    Samples inputSamples_, outputSamples_;
    std::vector<std::vector<T*>> inputPointers_, outputPointers_;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuses_, outputBuses_;
};

}  // namespace cranzel::test
