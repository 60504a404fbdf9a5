#pragma once
// IPlugVST3ProcessorBase: the audio-processor side of the VST 3 binding, over the
// processor core.
//
// What a host does, and what happens here:
//   1. initialize: the buses are declared from the channel configurations with the
//      most input and the most output buses (BuildBuses).                    [ui]
//   2. setBusArrangements: a layout the configurations support replaces the audio
//      buses; anything else is refused and changes nothing.                  [ui]
//   3. setupProcessing: sample rate and block size go to the binding core, which
//      refuses a rate that is no finite number above 0 and a block beyond the
//      buffers' limit (the previous set-up stays); the MIDI output queue is sized,
//      the DSP is reset.                                                 [set-up]
//   4. process, per block: context, parameter changes, input events, audio,
//      output events (Process).                                           [audio]
//
// The sequences every format shares are the binding core's (framework/binding_core.h),
// which this class owns for the whole VST 3 binding. The bus lists belong to the
// single component (the SDK side of the object); the calls that need them receive
// them. The MIDI transfer queues belong to the API base and are handed over at
// construction.
//
// Nothing on the process path allocates or locks, except that the MIDI output queue
// grows when a block sends more messages than it has room for.

#include <array>
#include <vector>

#include "framework/api_base.h"
#include "framework/binding_core.h"
#include "framework/processor.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "public.sdk/source/vst/vstbus.h"
#include "vst3/midi_output_queue.h"

namespace cranzel {

// The single component's bus lists.
struct Vst3BusLists {
    Steinberg::Vst::BusList& audioInputs;
    Steinberg::Vst::BusList& audioOutputs;
    Steinberg::Vst::BusList& eventInputs;
    Steinberg::Vst::BusList& eventOutputs;
};

// The API base's transfer queues that the processor side fills or empties.
struct ProcessorTransferQueues {
    TransferQueue<MidiMessage>& midiFromEditor;  // emptied after each block's input events
    TransferQueue<MidiMessage>& midiToEditor;    // incoming MIDI, for the editor's idle tick
    TransferQueue<SysExData>& sysExFromEditor;   // sent to the host with the output events
};

class IPlugVST3ProcessorBase : public IPlugProcessor {
public:
    // [construction] Every channel connected, the bypass delay line when there are
    // inputs, buffers for 512 frames, an empty context and a 512-message MIDI queue.
    IPlugVST3ProcessorBase(const PluginConfig& config, IPlugAPIBase& plug, ProcessorTransferQueues queues);

    // [audio] Queues the message for the host's output events; true unless the queue
    // was full and could not grow.
    bool SendMidiMessage(const MidiMessage& message) override;

    // [any thread] What the host set up and sent last.
    const Steinberg::Vst::ProcessSetup& StoredProcessSetup() const noexcept { return processSetup_; }
    const Steinberg::Vst::ProcessContext& StoredProcessContext() const noexcept { return processContext_; }
    const MidiOutputQueue& MidiOutput() const noexcept { return midiOutputQueue_; }

protected:
    // [ui, initialize] Declares the buses. Throws std::bad_alloc when memory runs out.
    void BuildBuses(Vst3BusLists buses);
    // [ui, not while processing] IAudioProcessor::setBusArrangements.
    Steinberg::tresult SetBusArrangements(const Steinberg::Vst::SpeakerArrangement* inputs, Steinberg::int32 numIns,
                                          const Steinberg::Vst::SpeakerArrangement* outputs, Steinberg::int32 numOuts,
                                          Vst3BusLists buses) noexcept;
    // [any thread]
    static Steinberg::tresult CanProcessSampleSize(Steinberg::int32 symbolicSampleSize) noexcept;
    Steinberg::uint32 GetLatencySamples() const noexcept;
    Steinberg::uint32 GetTailSamples() const noexcept;
    // [set-up, not while processing]
    Steinberg::tresult SetupProcessing(const Steinberg::Vst::ProcessSetup& setup) noexcept;
    Steinberg::tresult SetProcessing(Steinberg::TBool state) noexcept;
    // [audio] IAudioProcessor::process.
    Steinberg::tresult Process(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::BusList& audioInputs,
                               const Steinberg::Vst::BusList& audioOutputs) noexcept;

    // The sequences every format shares, for the processor, the controller and the
    // binding alike.
    BindingCore binding_;

private:
    // The phases of a block.
    void ReadProcessContext(const Steinberg::Vst::ProcessContext* context) noexcept;
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges* changes) noexcept;
    void ReadInputEvents(Steinberg::Vst::IEventList* events) noexcept;
    void ProcessAudio(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::BusList& audioInputs,
                      const Steinberg::Vst::BusList& audioOutputs) noexcept;
    void WriteOutputEvents(Steinberg::Vst::IEventList* events, int nFrames) noexcept;

    // The host's buses for one stretch of at most BlockSize() frames, starting
    // `firstFrame` into the host's buffers.
    void ConnectInputs(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::BusList& audioInputs, int firstFrame,
                       int nFrames, SampleKind kind) noexcept;
    void ConnectOutputs(Steinberg::Vst::ProcessData& data, const Steinberg::Vst::BusList& audioOutputs, int firstFrame,
                        int nFrames, SampleKind kind) noexcept;
    // The host buffers of a bus from `firstFrame` on (the host's own array for 0).
    void* const* HostBuffersFrom(const Steinberg::Vst::AudioBusBuffers& bus, int firstFrame, SampleKind kind) noexcept;

    void AddAudioBuses(Steinberg::Vst::BusList& list, int direction, int configIndex);

    IPlugAPIBase& plug_;
    ProcessorTransferQueues queues_;
    Steinberg::Vst::ProcessSetup processSetup_{};
    Steinberg::Vst::ProcessContext processContext_{};
    MidiOutputQueue midiOutputQueue_;
    bool sideChainActive_ = false;
    // System-exclusive output events point into these until the next block, so the
    // host can read every message of a block, not only the last one.
    std::array<SysExData, IPlugAPIBase::kSysExQueueCapacity> sysExOut_{};
};

}  // namespace cranzel
