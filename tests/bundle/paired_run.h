#pragma once
// PairedRun: one input signal streamed block by block through the bundle's plug-in
// and through the reference model, so that a test can say which blocks a host sends
// (sizes, parameter changes, bus shapes) and then demand the same samples from both,
// bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <span>
#include <vector>

#include "pluginterfaces/vst/ivstaudioprocessor.h"

#include "audio_block.h"
#include "reference_effect.h"

namespace cranzel::test {

template <typename T>
using Channels = std::vector<std::vector<T>>;

// A test signal: a sine per channel under seeded noise, peaking a little above 1 so
// that the clipper has work too.
template <typename T>
Channels<T> TestSignal(int channels, int frames, uint32_t seed) {
    Channels<T> out(static_cast<std::size_t>(channels), std::vector<T>(static_cast<std::size_t>(frames)));
    uint32_t state = seed * 2654435761u + 1u;
    for (int c = 0; c < channels; ++c) {
        const double step = 2.0 * std::numbers::pi * (0.013 + 0.007 * c);
        for (int i = 0; i < frames; ++i) {
            state = state * 1664525u + 1013904223u;
            const double noise = static_cast<double>(state >> 8) / static_cast<double>(1u << 23) - 1.0;
            out[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] =
                static_cast<T>(0.6 * std::sin(step * i) + 0.45 * noise);
        }
    }
    return out;
}

// Equal bit patterns, sample by sample: stricter than ==, it tells -0.0 from +0.0.
template <typename T>
::testing::AssertionResult SameSamples(std::span<const T> actual, std::span<const T> expected) {
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << actual.size() << " samples, expected " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (std::bit_cast<Bits>(actual[i]) != std::bit_cast<Bits>(expected[i])) {
            char text[96];
            std::snprintf(text, sizeof text, "sample %zu: %a, expected %a", i, static_cast<double>(actual[i]),
                          static_cast<double>(expected[i]));
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
class PairedRun {
public:
    // `input` has one channel (a mono host bus) or two; `capacity` is the largest block.
    PairedRun(Steinberg::Vst::IAudioProcessor& plugin, ReferenceEffect& reference, Channels<T> input, int capacity)
        : plugin_(plugin),
          reference_(reference),
          input_(std::move(input)),
          block_({static_cast<int>(input_.size())}, {2}, capacity),
          pluginOut_(2),
          referenceOut_(2) {}

    // The next `frames` frames through both; `changes` reach the plug-in only (the test
    // tells the reference what they mean). False when the plug-in refused the block.
    bool Next(int frames, Steinberg::Vst::IParameterChanges* changes = nullptr) {
        const auto from = static_cast<std::ptrdiff_t>(position_);
        for (std::size_t c = 0; c < input_.size(); ++c)
            std::copy_n(input_[c].begin() + from, frames, block_.In(0, static_cast<int>(c)).begin());
        block_.data.numSamples = frames;
        block_.data.inputParameterChanges = changes;
        const bool ok = plugin_.process(block_.data) == Steinberg::kResultOk;

        std::vector<T> expected[2] = {std::vector<T>(static_cast<std::size_t>(frames)),
                                      std::vector<T>(static_cast<std::size_t>(frames))};
        std::vector<const T*> in;
        for (const auto& channel : input_) in.push_back(channel.data() + from);
        T* out[2] = {expected[0].data(), expected[1].data()};
        reference_.Process(std::span<const T* const>(in), std::span<T* const>(out), frames);

        for (int c = 0; c < 2; ++c) {
            auto produced = block_.Out(0, c).first(static_cast<std::size_t>(frames));
            pluginOut_[static_cast<std::size_t>(c)].insert(pluginOut_[static_cast<std::size_t>(c)].end(),
                                                           produced.begin(), produced.end());
            referenceOut_[static_cast<std::size_t>(c)].insert(referenceOut_[static_cast<std::size_t>(c)].end(),
                                                              expected[c].begin(), expected[c].end());
        }
        position_ += static_cast<std::size_t>(frames);
        return ok;
    }

    // Both output channels so far, bit for bit.
    ::testing::AssertionResult Matches() const {
        for (std::size_t c = 0; c < 2; ++c) {
            auto result = SameSamples<T>(pluginOut_[c], referenceOut_[c]);
            if (!result) return result << " (output channel " << c << ")";
        }
        return ::testing::AssertionSuccess();
    }

    const std::vector<T>& PluginOut(int channel) const { return pluginOut_[static_cast<std::size_t>(channel)]; }
    const std::vector<T>& Input(int channel) const { return input_[static_cast<std::size_t>(channel)]; }
    AudioBlock<T>& Block() { return block_; }
    int Position() const { return static_cast<int>(position_); }

private:
    Steinberg::Vst::IAudioProcessor& plugin_;
    ReferenceEffect& reference_;
    Channels<T> input_;
    AudioBlock<T> block_;
    Channels<T> pluginOut_;
    Channels<T> referenceOut_;
    std::size_t position_ = 0;
};

}  // namespace cranzel::test
