#pragma once
// IPlugProcessor: the format-neutral audio side of the plug-in object.
//
// It turns the channel I/O specification into configurations and channel records,
// keeps the processing settings, prepares per block the channel-pointer arrays that
// RenderBlock receives, converts between 32-bit host samples and the plug-in's
// 64-bit samples, and passes audio through (latency-compensated) while bypassed.
//
// A block, as the format binding drives it:
//   1. ConnectChannels / AttachHostBuffers for the host's buses      [audio]
//   2. bypassed ? PassThroughBlock : RenderBlock(inputs, outputs, n)  [audio]
//   3. 32-bit processing: WriteBackOutputs                           [audio]
// Nothing on that path allocates or locks; buffers are sized at set-up only.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "framework/channel_io.h"
#include "framework/midi_message.h"
#include "framework/plugin_config.h"

namespace cranzel {

using Sample = double;

enum class SampleKind : int32_t { kFloat32 = 0, kFloat64 = 1 };

struct ChannelRecord {
    bool connected = false;
    Sample** slot = nullptr;           // this channel's entry in the input or output pointer array
    float* hostFloatBuffer = nullptr;  // 32-bit outputs: where this block is written back; null otherwise
    std::vector<Sample> ownBuffer;     // unconnected channels and 32-bit conversion, blockSize samples
};

struct LatencyDelay {
    std::vector<Sample> buffer;  // delayLength × inputCount samples
    int32_t inputCount = 0;
    int32_t outputCount = 0;
    int32_t writePosition = 0;
    int32_t delayLength = 0;
};

struct TimeInfo {
    double tempo = 120.0;
    double samplePos = -1.0;
    double ppqPos = -1.0;
    double lastBar = -1.0;
    double cycleStart = -1.0;
    double cycleEnd = -1.0;
    int32_t numerator = 4;
    int32_t denominator = 4;
    bool transportIsRunning = false;
    bool transportLoopEnabled = false;
};

class IPlugProcessor {
public:
    static constexpr int kBusNameSize = 32;
    // The most frames a binding sizes the channel buffers for: buffers for more would
    // take gigabytes, and zero-filling them would exhaust the host's memory long before
    // an allocation failure could be reported.
    static constexpr int kMaxBlockFrames = 1 << 22;

    // [ui, construction] Parses the channelIoSpec text and creates the channel
    // records, unconnected and with empty own buffers.
    explicit IPlugProcessor(const PluginConfig& config);
    virtual ~IPlugProcessor();
    IPlugProcessor(const IPlugProcessor&) = delete;
    IPlugProcessor& operator=(const IPlugProcessor&) = delete;

    // Virtual operations, in slot order.
    // [audio] Default: input k to output k below both counts, remaining outputs zeroed.
    virtual void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept;
    // [audio] Default: MIDI through, via SendMidiMessage.
    virtual void ProcessMidiMessage(const MidiMessage& message);
    // [audio] Default: nothing.
    virtual void ProcessSysExMessage(const SysExMessage& message);
    // [set-up, not while processing] Default: nothing.
    virtual void ResetDsp();
    // [set-up] Default: nothing.
    virtual void OnActiveChanged(bool active);
    // [audio] Queues a message for the host.
    virtual bool SendMidiMessage(const MidiMessage& message) = 0;
    // [audio] SendMidiMessage for each in order; true only if every call was (true when empty).
    virtual bool SendMidiMessages(std::span<const MidiMessage> messages);
    // [audio] Default: false.
    virtual bool SendSysExMessage(const SysExMessage& message);
    // [ui] The bus's display name, at most kBusNameSize characters: "Input" / "Output"
    // for a single bus, "Main" and "Aux" for two input buses, else "Input %i" / "Output %i".
    virtual void BusName(int direction, int busIndex, int busCount, std::string& name) const;
    // [set-up] Stores the latency; the bypass delay line, if there is one, takes
    // that length and restarts from silence.
    virtual void ChangeLatency(int frames);
    // [set-up] Stores the tail length.
    virtual void ChangeTail(int frames);

    // [any thread] Configuration queries; the configurations never change after construction.
    const std::vector<IoConfig>& IoConfigs() const noexcept { return ioConfigs_; }
    // [any thread] Largest number of buses in that direction; `configIndex` receives the configuration
    // that has it (the later one on ties), or -1 when there is none.
    int MaxBusCount(int direction, int* configIndex = nullptr) const noexcept;
    // [any thread] The first configuration whose buses have exactly these channel counts, or -1.
    int FindIoConfig(std::span<const int> inputCounts, std::span<const int> outputCounts) const noexcept;
    // [any thread] First channel index of a second input bus: the largest channel count of input bus 0
    // over all configurations; -1 when any input bus of configuration 0 is a wildcard.
    int MainInputChannelCount() const noexcept;

    // [set-up, not while processing] Another size than blockSize gives every own buffer that many zeros, points every
    // slot at its own buffer and stores the size; the same size keeps the contents.
    void ResizeChannelBuffers(int frames);
    // [set-up, not while processing]
    void SetSampleRate(double sampleRate) noexcept { sampleRate_ = sampleRate; }
    // [construction] Creates the bypass delay line (length: the latency, silent) when there is at
    // least one input channel; the format binding calls it once at construction.
    void CreateLatencyDelay();

    // The block path: no allocation, no lock. Channel ranges are clipped to the channel
    // records; nFrames never exceeds blockSize (the host's promise, not checked here).
    //
    // [audio] Marks channels [first, first + count); an unconnected channel reads from
    // or renders into its own buffer.
    void ConnectChannels(int direction, int firstChannel, int count, bool connected) noexcept;
    // [audio] Takes one host buffer per connected channel of the range, in order. 64-bit: the
    // slot is the host buffer. 32-bit: inputs are widened into the own buffer; outputs
    // render into the own buffer and remember the host buffer for WriteBackOutputs.
    void AttachHostBuffers(int direction, int firstChannel, int count, void* const* hostBuffers, int nFrames,
                           SampleKind kind) noexcept;
    // [audio] 32-bit: narrows every connected output attached in this block into its host buffer.
    void WriteBackOutputs(int nFrames) noexcept;
    // [audio] The bypass path: inputs delayed by the latency (or copied when there is none),
    // outputs without an input silent.
    void PassThroughBlock(int nFrames) noexcept;
    // [audio] Step 2 of a block: PassThroughBlock when bypassed, RenderBlock otherwise.
    void ProcessBlock(int nFrames) noexcept;
    // [audio] Every own buffer to zero (a side chain that went away leaves no stale audio).
    void ClearChannelBuffers() noexcept;
    // [audio] The first nFrames samples of every unconnected input's own buffer to zero:
    // an input the host left without a buffer reads silence, never what an earlier
    // block left there.
    void SilenceUnconnectedInputs(int nFrames) noexcept;
    // [audio] Runs `stretch(firstFrame, nFrames)` over a host block of `frames` in
    // stretches the channel buffers hold: once for a block that fits them (an empty
    // block included), else stretch by stretch; a longer block while there are no
    // buffers is not run at all.
    template <typename Stretch>
    void ForEachStretch(int frames, Stretch&& stretch) noexcept {
        const int block = BlockSize();
        if (frames <= block) {
            stretch(0, frames);
            return;
        }
        if (block <= 0) return;
        for (int first = 0; first < frames; first += block) stretch(first, std::min(block, frames - first));
    }

    // [any thread] Settings; only the format binding writes them, from the thread that
    // owns each (the audio thread for bypass, offline flag and time information).
    double SampleRate() const noexcept { return sampleRate_; }
    int BlockSize() const noexcept { return blockSize_; }
    int Latency() const noexcept { return latency_; }
    int TailSize() const noexcept { return tailSize_; }
    // The bypass flag is also read by the UI thread (the state the host saves).
    bool Bypassed() const noexcept { return bypassed_.load(std::memory_order_relaxed); }
    void SetBypassed(bool bypassed) noexcept { bypassed_.store(bypassed, std::memory_order_relaxed); }
    bool RenderingOffline() const noexcept { return renderingOffline_; }
    void SetRenderingOffline(bool offline) noexcept { renderingOffline_ = offline; }
    const TimeInfo& GetTimeInfo() const noexcept { return timeInfo_; }
    void SetTimeInfo(const TimeInfo& info) noexcept { timeInfo_ = info; }
    int EffectKind() const noexcept { return effectKind_; }
    bool AcceptsMidi() const noexcept { return acceptsMidi_; }
    bool EmitsMidi() const noexcept { return emitsMidi_; }
    bool UsesMpe() const noexcept { return usesMpe_; }

    // [any thread] Channel records and the pointer arrays RenderBlock receives.
    int ChannelCount(int direction) const noexcept;
    bool IsChannelConnected(int direction, int channel) const noexcept;
    const ChannelRecord& Channel(int direction, int channel) const noexcept;
    Sample** InputPointers() noexcept { return inputPointers_.data(); }
    Sample** OutputPointers() noexcept { return outputPointers_.data(); }
    const LatencyDelay* GetLatencyDelay() const noexcept { return latencyDelay_.get(); }

private:
    const std::vector<ChannelRecord>& Channels(int direction) const noexcept;
    std::vector<ChannelRecord>& Channels(int direction) noexcept;
    static void SizeLatencyDelay(LatencyDelay& delay, int frames);

    int32_t effectKind_;
    bool acceptsMidi_;
    bool emitsMidi_;
    bool usesMpe_;
    int32_t latency_;
    double sampleRate_ = 48000.0;
    int32_t blockSize_ = 0;
    int32_t tailSize_ = 0;
    std::atomic<bool> bypassed_{false};
    bool renderingOffline_ = false;
    std::vector<IoConfig> ioConfigs_;
    std::vector<Sample*> inputPointers_;
    std::vector<Sample*> outputPointers_;
    std::vector<ChannelRecord> inputChannels_;
    std::vector<ChannelRecord> outputChannels_;
    std::unique_ptr<LatencyDelay> latencyDelay_;
    TimeInfo timeInfo_;
};

}  // namespace cranzel
