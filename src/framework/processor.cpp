/*
 * Connects host audio buffers to the channel pointers that the plug-in's rendering reads and
 * writes. The constructor sizes one pointer array per direction from the channel spec, and each
 * channel record keeps the address of its own entry there, so redirecting a channel is a single
 * store through its slot. For a block, the buffers must already be sized and the channels
 * connected; then the host buffers are attached, ProcessBlock renders or passes the input through,
 * and 32-bit outputs are written back last. Bypassed audio runs through a ring buffer as long as
 * the reported latency, which keeps it aligned with the processed signal.
 */
#include "framework/processor.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace cranzel {
namespace {

// The channels [first, min(first + count, channelCount)) that exist. A negative
// first channel (a wildcard bus has no fixed start) never reaches below channel 0.
struct ChannelRange {
    int begin;
    int end;
};

// Works in 64 bits so that first + count cannot overflow an int. With first -1, count 2 and four
// channels the result is [0, 1): the part below zero is cut off, not shifted up. A range wholly
// outside comes back empty, because end is never less than begin.
ChannelRange ClipRange(int first, int count, std::size_t channelCount) noexcept {
    const int64_t limit = static_cast<int64_t>(channelCount);
    const int64_t begin = std::clamp<int64_t>(first, 0, limit);
    const int64_t end = std::clamp<int64_t>(int64_t{first} + count, begin, limit);
    return {static_cast<int>(begin), static_cast<int>(end)};
}

// Input k to output k below both counts, the remaining outputs silent. A host may
// process in place (an output buffer that is its input), which needs no copy.
void CopyInputsZeroRest(Sample* const* inputs, int inputCount, Sample* const* outputs, int outputCount,
                        int nFrames) noexcept {
    // A negative count would turn into a huge size_t in the cast below.
    if (nFrames <= 0) return;
    const auto frames = static_cast<std::size_t>(nFrames);
    // With two inputs and four outputs, channels 0 and 1 are copied and 2 and 3 are zeroed.
    const int copied = std::min(inputCount, outputCount);
    for (int k = 0; k < copied; ++k)
        if (outputs[k] != inputs[k]) std::copy_n(inputs[k], frames, outputs[k]);
    for (int k = copied; k < outputCount; ++k) std::fill_n(outputs[k], frames, 0.0);
}

// The 32-bit conversions (widening inputs, narrowing outputs), in runs of 8 frames:
// written so, the compiler turns them into packed conversions at -O2 too (a plain
// element loop stays one sample at a time there). Packed and scalar conversions give
// the same bits.
template <typename From, typename To>
void ConvertSamples(const From* __restrict input, To* __restrict output, std::size_t frames) noexcept {
    // For 20 frames the packed loop covers 0 to 15 and the tail loop the last four. The __restrict
    // qualifiers require that input and output do not overlap.
    std::size_t i = 0;
    for (; i + 8 <= frames; i += 8)
        for (std::size_t k = 0; k < 8; ++k) output[i + k] = static_cast<To>(input[i + k]);
    for (; i < frames; ++i) output[i] = static_cast<To>(input[i]);
}

}  // namespace

IPlugProcessor::IPlugProcessor(const PluginConfig& config)
    : effectKind_(config.effectKind),
      acceptsMidi_(config.acceptsMidi),
      emitsMidi_(config.emitsMidi),
      usesMpe_(config.usesMpe),
      latency_(config.latencySamples) {
    ChannelIoLayout layout = ParseChannelIoSpec(config.channelIoSpec);
    ioConfigs_ = std::move(layout.configs);

    // Both pointer arrays get their final size before the records take addresses into them.
    // Resizing either one later could move its storage and leave every slot dangling.
    inputPointers_.assign(static_cast<std::size_t>(layout.maxInputChannels), nullptr);
    outputPointers_.assign(static_cast<std::size_t>(layout.maxOutputChannels), nullptr);
    inputChannels_.resize(inputPointers_.size());
    outputChannels_.resize(outputPointers_.size());
    for (std::size_t k = 0; k < inputChannels_.size(); ++k) inputChannels_[k].slot = &inputPointers_[k];
    for (std::size_t k = 0; k < outputChannels_.size(); ++k) outputChannels_[k].slot = &outputPointers_[k];
}

IPlugProcessor::~IPlugProcessor() = default;

void IPlugProcessor::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    CopyInputsZeroRest(inputs, ChannelCount(kBusInput), outputs, ChannelCount(kBusOutput), nFrames);
}

void IPlugProcessor::ProcessMidiMessage(const MidiMessage& message) { SendMidiMessage(message); }

void IPlugProcessor::ProcessSysExMessage(const SysExMessage&) {}

void IPlugProcessor::ResetDsp() {}

void IPlugProcessor::OnActiveChanged(bool) {}

bool IPlugProcessor::SendMidiMessages(std::span<const MidiMessage> messages) {
    bool allSent = true;
    // The send stands on the left of && so that it runs even after an earlier failure; swapped,
    // the first failed message would suppress all those after it.
    for (const MidiMessage& message : messages) allSent = SendMidiMessage(message) && allSent;
    return allSent;
}

bool IPlugProcessor::SendSysExMessage(const SysExMessage&) { return false; }

// Bus numbers in the names count from zero: three input buses are called "Input 0", "Input 1" and
// "Input 2". The Main and Aux pair exists for inputs only.
void IPlugProcessor::BusName(int direction, int busIndex, int busCount, std::string& name) const {
    char text[kBusNameSize + 1];
    if (direction == kBusInput) {
        if (busCount == 1)
            std::snprintf(text, sizeof text, "Input");
        else if (busCount == 2)
            std::snprintf(text, sizeof text, "%s", busIndex == 0 ? "Main" : "Aux");
        else
            std::snprintf(text, sizeof text, "Input %i", busIndex);
    } else {
        if (busCount == 1)
            std::snprintf(text, sizeof text, "Output");
        else
            std::snprintf(text, sizeof text, "Output %i", busIndex);
    }
    name = text;
}

void IPlugProcessor::ChangeLatency(int frames) {
    latency_ = frames;
    // Resizing empties the delay line, so samples still waiting in it are dropped. Before the
    // delay exists just the number is stored, and CreateLatencyDelay picks it up.
    if (latencyDelay_) SizeLatencyDelay(*latencyDelay_, frames);
}

void IPlugProcessor::ChangeTail(int frames) { tailSize_ = frames; }

int IPlugProcessor::MaxBusCount(int direction, int* configIndex) const noexcept {
    int best = 0;
    int bestIndex = -1;
    for (std::size_t i = 0; i < ioConfigs_.size(); ++i) {
        const int buses = static_cast<int>(ioConfigs_[i].Buses(direction).size());
        // The comparison lets a later configuration win a tie: bus counts 1, 2, 2 give index 2.
        // With no configurations the reported index is -1 and the count 0.
        if (buses >= best) {
            best = buses;
            bestIndex = static_cast<int>(i);
        }
    }
    if (configIndex) *configIndex = bestIndex;
    return best;
}

// The first configuration that fits wins. The number of buses must agree as well as each channel
// count, so buses of 2 and 1 channels do not match a request for a single 2.
int IPlugProcessor::FindIoConfig(std::span<const int> inputCounts, std::span<const int> outputCounts) const noexcept {
    const auto matches = [](const std::vector<BusSpec>& buses, std::span<const int> counts) {
        return std::equal(buses.begin(), buses.end(), counts.begin(), counts.end(),
                          [](const BusSpec& bus, int count) { return bus.channelCount == count; });
    };
    for (std::size_t i = 0; i < ioConfigs_.size(); ++i)
        if (matches(ioConfigs_[i].inputBuses, inputCounts) && matches(ioConfigs_[i].outputBuses, outputCounts))
            return static_cast<int>(i);
    return -1;
}

// A wildcard on any input bus of the first configuration gives -1. Otherwise the result is the
// largest first input bus over all configurations: first buses of 1 and 2 channels give 2.
int IPlugProcessor::MainInputChannelCount() const noexcept {
    if (ioConfigs_.empty()) return 0;
    for (const BusSpec& bus : ioConfigs_.front().inputBuses)
        if (bus.channelCount == kWildcardChannels) return -1;
    int largest = 0;
    for (const IoConfig& config : ioConfigs_)
        if (!config.inputBuses.empty()) largest = std::max(largest, config.inputBuses.front().channelCount);
    return largest;
}

void IPlugProcessor::ResizeChannelBuffers(int frames) {
    // An unchanged size leaves the samples and the slots as they are; any other size zeroes every
    // buffer.
    if (frames == blockSize_) return;
    const auto size = static_cast<std::size_t>(std::max(frames, 0));
    // Every slot is pointed at its new buffer: a slot still aimed at the old one would
    // dangle, and a host pointer from an earlier block is not valid any more either.
    for (auto* channels : {&inputChannels_, &outputChannels_}) {
        for (ChannelRecord& channel : *channels) {
            channel.ownBuffer.assign(size, 0.0);
            *channel.slot = channel.ownBuffer.data();
            channel.hostFloatBuffer = nullptr;
        }
    }
    blockSize_ = frames;
}

void IPlugProcessor::CreateLatencyDelay() {
    // Without inputs there is nothing to delay, and PassThroughBlock then takes its undelayed
    // path, which silences the outputs.
    if (inputChannels_.empty()) return;
    auto delay = std::make_unique<LatencyDelay>();
    delay->inputCount = static_cast<int32_t>(inputChannels_.size());
    delay->outputCount = static_cast<int32_t>(outputChannels_.size());
    SizeLatencyDelay(*delay, latency_);
    latencyDelay_ = std::move(delay);
}

void IPlugProcessor::SizeLatencyDelay(LatencyDelay& delay, int frames) {
    // A negative latency is no delay at all; it must not become a huge allocation.
    delay.delayLength = std::max(frames, 0);
    // One allocation holds all channels back to back: 100 frames for two inputs take 200 samples,
    // with channel 1 starting at 100. The factors are widened first so that the product is not
    // computed in int.
    delay.buffer.assign(static_cast<std::size_t>(delay.delayLength) * static_cast<std::size_t>(delay.inputCount), 0.0);
    // The old position could lie beyond a shorter new length.
    delay.writePosition = 0;
}

void IPlugProcessor::ConnectChannels(int direction, int firstChannel, int count, bool connected) noexcept {
    std::vector<ChannelRecord>& channels = Channels(direction);
    const ChannelRange range = ClipRange(firstChannel, count, channels.size());
    for (int k = range.begin; k < range.end; ++k) {
        ChannelRecord& channel = channels[static_cast<std::size_t>(k)];
        channel.connected = connected;
        // A disconnected channel falls back to its own buffer, so rendering still has valid memory
        // to use. A newly connected one keeps its current pointer until AttachHostBuffers sets it.
        if (!connected) *channel.slot = channel.ownBuffer.data();
    }
}

// For 32-bit audio the plug-in works on the channel's own buffer: inputs are widened into it here,
// and outputs are narrowed from it by WriteBackOutputs. Those buffers must hold at least nFrames
// samples, so ResizeChannelBuffers has to come first. 64-bit host buffers are used directly,
// without a copy.
void IPlugProcessor::AttachHostBuffers(int direction, int firstChannel, int count, void* const* hostBuffers,
                                       int nFrames, SampleKind kind) noexcept {
    std::vector<ChannelRecord>& channels = Channels(direction);
    const ChannelRange range = ClipRange(firstChannel, count, channels.size());
    const auto frames = static_cast<std::size_t>(std::max(nFrames, 0));
    std::size_t next = 0;
    for (int k = range.begin; k < range.end; ++k) {
        ChannelRecord& channel = channels[static_cast<std::size_t>(k)];
        if (!channel.connected) continue;
        // The host array has entries for connected channels only. If channel 0 is disconnected,
        // entry 0 belongs to channel 1.
        void* host = hostBuffers[next++];
        if (kind == SampleKind::kFloat64) {
            *channel.slot = static_cast<Sample*>(host);
            // Clears any pointer left from a 32-bit block, so that WriteBackOutputs skips this
            // channel.
            channel.hostFloatBuffer = nullptr;
        } else if (direction == kBusInput) {
            ConvertSamples(static_cast<const float*>(host), channel.ownBuffer.data(), frames);
            *channel.slot = channel.ownBuffer.data();
        } else {
            *channel.slot = channel.ownBuffer.data();
            // Only remembered here; the samples reach the host in WriteBackOutputs, after
            // rendering.
            channel.hostFloatBuffer = static_cast<float*>(host);
        }
    }
}

void IPlugProcessor::WriteBackOutputs(int nFrames) noexcept {
    const auto frames = static_cast<std::size_t>(std::max(nFrames, 0));
    for (ChannelRecord& channel : outputChannels_) {
        // Only an output attached for this block has a host buffer; taking it here
        // keeps a later block from writing through a pointer the host has reclaimed.
        if (!channel.connected || !channel.hostFloatBuffer) continue;
        ConvertSamples(*channel.slot, channel.hostFloatBuffer, frames);
        channel.hostFloatBuffer = nullptr;
    }
}

void IPlugProcessor::PassThroughBlock(int nFrames) noexcept {
    const int inputCount = ChannelCount(kBusInput);
    const int outputCount = ChannelCount(kBusOutput);
    LatencyDelay* delay = latencyDelay_.get();
    // The length check also protects the modulo further down from a zero divisor.
    if (latency_ == 0 || !delay || delay->delayLength <= 0) {
        CopyInputsZeroRest(inputPointers_.data(), inputCount, outputPointers_.data(), outputCount, nFrames);
        return;
    }

    // Sample by sample, reading each input before its output is written, so that a
    // host processing in place gets the delayed signal too.
    const int delayed = std::min({delay->inputCount, delay->outputCount, inputCount, outputCount});
    const auto length = static_cast<std::size_t>(delay->delayLength);
    for (int i = 0; i < nFrames; ++i) {
        for (int j = 0; j < delayed; ++j) {
            // Each channel owns a stretch of `length` samples. With length 64 and write position
            // 5, channel 1 uses element 69. The value found there was stored `length` frames ago
            // and is replaced by the current input once it has been output.
            Sample& stored =
                delay->buffer[static_cast<std::size_t>(j) * length + static_cast<std::size_t>(delay->writePosition)];
            const Sample input = inputPointers_[static_cast<std::size_t>(j)][i];
            outputPointers_[static_cast<std::size_t>(j)][i] = stored;
            stored = input;
        }
        // Advances once per frame, after all channels, because they share one position. With
        // length 3 it runs 0, 1, 2, 0.
        delay->writePosition = (delay->writePosition + 1) % delay->delayLength;
    }
    // Outputs without an input to delay are silent, as on the path without latency.
    if (nFrames > 0)
        for (int k = delayed; k < outputCount; ++k)
            std::fill_n(outputPointers_[static_cast<std::size_t>(k)], static_cast<std::size_t>(nFrames), 0.0);
}

void IPlugProcessor::ProcessBlock(int nFrames) noexcept {
    if (Bypassed())
        PassThroughBlock(nFrames);
    else
        RenderBlock(inputPointers_.data(), outputPointers_.data(), nFrames);
}

// Clears only the buffers owned here; a slot aimed at a 64-bit host buffer leaves that memory
// untouched.
void IPlugProcessor::ClearChannelBuffers() noexcept {
    for (auto* channels : {&inputChannels_, &outputChannels_})
        for (ChannelRecord& channel : *channels) std::fill(channel.ownBuffer.begin(), channel.ownBuffer.end(), 0.0);
}

void IPlugProcessor::SilenceUnconnectedInputs(int nFrames) noexcept {
    const auto frames = static_cast<std::size_t>(std::max(nFrames, 0));
    // An own buffer can still hold samples converted while the channel was connected, and the
    // plug-in would read them as live input. The count is capped at the buffer size, so a larger
    // nFrames cannot write past the end.
    for (ChannelRecord& channel : inputChannels_)
        if (!channel.connected) std::fill_n(channel.ownBuffer.begin(), std::min(frames, channel.ownBuffer.size()), 0.0);
}

int IPlugProcessor::ChannelCount(int direction) const noexcept { return static_cast<int>(Channels(direction).size()); }

bool IPlugProcessor::IsChannelConnected(int direction, int channel) const noexcept {
    const std::vector<ChannelRecord>& channels = Channels(direction);
    // The sign test comes first, because a negative index cast to size_t would become a huge
    // number.
    return channel >= 0 && static_cast<std::size_t>(channel) < channels.size() &&
           channels[static_cast<std::size_t>(channel)].connected;
}

// Does no range check, unlike IsChannelConnected; the caller must pass an index below
// ChannelCount(direction).
const ChannelRecord& IPlugProcessor::Channel(int direction, int channel) const noexcept {
    return Channels(direction)[static_cast<std::size_t>(channel)];
}

const std::vector<ChannelRecord>& IPlugProcessor::Channels(int direction) const noexcept {
    // Any direction other than kBusInput selects the outputs.
    return direction == kBusInput ? inputChannels_ : outputChannels_;
}

std::vector<ChannelRecord>& IPlugProcessor::Channels(int direction) noexcept {
    return direction == kBusInput ? inputChannels_ : outputChannels_;
}

}  // namespace cranzel
