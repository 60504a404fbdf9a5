/*
 * Carries audio, parameters and MIDI between a VST 3 host and the plug-in's DSP, one block at a
 * time. BuildBuses and SetBusArrangements fill the host's bus lists, and SetupProcessing prepares
 * buffers and records the set-up that Process relies on. Within a block, transport, parameters and
 * MIDI input go to the DSP before the audio, and queued MIDI output leaves last. Host buffer
 * pointers hold for one block, so the channels are connected anew whenever audio runs. Calls that
 * may allocate turn standard exceptions into kResultFalse, and queues_ carries messages to and
 * from the editor.
 */
#include "vst3/processor_base.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <string>

#include "framework/host_identification.h"
#include "pluginterfaces/base/fstrdefs.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"
#include "vst3/midi_event_encoding.h"
#include "vst3/param_ids.h"
#include "vst3/process_context_time.h"
#include "vst3/speaker_arrangement.h"
#include "vst3/vst3_text.h"

namespace cranzel {
namespace Vst = Steinberg::Vst;
using Steinberg::int32;
using Steinberg::kResultFalse;
using Steinberg::kResultOk;
using Steinberg::tresult;

namespace {
constexpr int kInitialBlockSize = 512;
constexpr int kMidiEffect = 2;  // the effect kind of a MIDI effect

// The index can come from the host's own bus count, which need not agree with the list. An index
// outside the list, or an empty entry, counts as inactive instead of being read.
bool IsBusActive(const Vst::BusList& buses, int index) noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < buses.size() && buses[static_cast<std::size_t>(index)] &&
           buses[static_cast<std::size_t>(index)]->isActive();
}

// A host bus without buffers carries no channels, whatever its count says.
int HostChannelCount(const Vst::AudioBusBuffers& bus) noexcept {
    // VST 3 keeps the 32-bit and 64-bit channel pointers in one union, so testing channelBuffers64
    // serves both sample sizes. A negative channel count becomes 0.
    return bus.channelBuffers64 ? std::max(bus.numChannels, 0) : 0;
}
}  // namespace

IPlugVST3ProcessorBase::IPlugVST3ProcessorBase(const PluginConfig& config, IPlugAPIBase& plug,
                                               ProcessorTransferQueues queues)
    : IPlugProcessor(config), binding_(plug, *this), plug_(plug), queues_(queues) {
    // Gives the channels buffers from the start, before SetupProcessing has named a block size.
    ResizeChannelBuffers(kInitialBlockSize);
}

// The message waits in the queue until the end of Process, where it becomes a host event, or is
// dropped if the plug-in has no MIDI output.
bool IPlugVST3ProcessorBase::SendMidiMessage(const MidiMessage& message) { return midiOutputQueue_.Add(message); }

// ---- Buses ------------------------------------------------------------------------

void IPlugVST3ProcessorBase::AddAudioBuses(Vst::BusList& list, int direction, int configIndex) {
    // BuildBuses passes -1 when MaxBusCount has set no layout for the direction; the list then
    // gets no audio bus.
    if (configIndex < 0) return;
    const std::vector<BusSpec>& buses = IoConfigs()[static_cast<std::size_t>(configIndex)].Buses(direction);
    const int count = static_cast<int>(buses.size());
    for (int i = 0; i < count; ++i) {
        std::string name;
        BusName(direction, i, count, name);
        Vst::String128 wideName;
        vst3::WidenBytes(name.c_str(), wideName);
        // owned takes over the reference that new created, so the list entry holds the sole one.
        // The first bus is the main one and active by default; later buses are auxiliary and stay
        // inactive until the host activates them. Buses of 2 and 1 channels thus give an active
        // stereo main bus and an inactive mono auxiliary bus.
        list.push_back(Steinberg::owned(
            new Vst::AudioBus(wideName, i == 0 ? Vst::kMain : Vst::kAux, i == 0 ? Vst::BusInfo::kDefaultActive : 0,
                              ArrangementForChannelCount(buses[static_cast<std::size_t>(i)].channelCount))));
    }
}

void IPlugVST3ProcessorBase::BuildBuses(Vst3BusLists buses) {
    // Inputs and outputs are looked up separately, so the two lists may come from different
    // layouts.
    int inputConfig = -1;
    int outputConfig = -1;
    MaxBusCount(kBusInput, &inputConfig);
    MaxBusCount(kBusOutput, &outputConfig);
    AddAudioBuses(buses.audioInputs, kBusInput, inputConfig);
    AddAudioBuses(buses.audioOutputs, kBusOutput, outputConfig);
    // Hosts route a MIDI effect like an audio effect: it needs an output to sit on.
    if (EffectKind() == kMidiEffect && buses.audioOutputs.empty())
        buses.audioOutputs.push_back(Steinberg::owned(new Vst::AudioBus(STR16("Dummy Output"), Vst::kMain, 0, 0)));
    if (AcceptsMidi())
        buses.eventInputs.push_back(
            Steinberg::owned(new Vst::EventBus(STR16("MIDI Input"), Vst::kMain, Vst::BusInfo::kDefaultActive, 1)));
    if (EmitsMidi())
        buses.eventOutputs.push_back(
            Steinberg::owned(new Vst::EventBus(STR16("MIDI Output"), Vst::kMain, Vst::BusInfo::kDefaultActive, 1)));
}

tresult IPlugVST3ProcessorBase::SetBusArrangements(const Vst::SpeakerArrangement* inputs, int32 numIns,
                                                   const Vst::SpeakerArrangement* outputs, int32 numOuts,
                                                   Vst3BusLists buses) noexcept {
    // These hosts negotiate layouts of their own and would be refused needlessly.
    if (plug_.HostKind() == kHostArdour || plug_.HostKind() == kHostMixbus) return kResultOk;

    // The channels leave the host's buffers before the request is examined, so this also happens
    // when it is refused below. ConnectInputs and ConnectOutputs set the connections again when
    // the next audio runs.
    ConnectChannels(kBusInput, 0, ChannelCount(kBusInput), false);
    ConnectChannels(kBusOutput, 0, ChannelCount(kBusOutput), false);

    if (numIns < 0 || numOuts < 0 || numIns > MaxBusCount(kBusInput) || numOuts > MaxBusCount(kBusOutput))
        return kResultFalse;
    // A null array is accepted as long as its count is zero.
    if ((numIns > 0 && !inputs) || (numOuts > 0 && !outputs)) return kResultFalse;

    try {
        std::vector<int> inputCounts(static_cast<std::size_t>(numIns));
        std::vector<int> outputCounts(static_cast<std::size_t>(numOuts));
        for (int32 i = 0; i < numIns; ++i)
            inputCounts[static_cast<std::size_t>(i)] = ChannelCountOfArrangement(inputs[i]);
        for (int32 i = 0; i < numOuts; ++i)
            outputCounts[static_cast<std::size_t>(i)] = ChannelCountOfArrangement(outputs[i]);
        // The layout is chosen by channel counts alone, so two speaker arrangements with the same
        // count are equal here. A negative result means that no layout fits, and the current buses
        // stay.
        const int config = FindIoConfig(inputCounts, outputCounts);
        if (config < 0) return kResultFalse;

        // A bus that is still there after the change keeps its activation: hosts may
        // activate buses before they settle the layout.
        const auto activeFlags = [](const Vst::BusList& list) {
            std::vector<bool> active;
            for (const auto& bus : list) active.push_back(bus && bus->isActive());
            return active;
        };
        const std::vector<bool> inputsActive = activeFlags(buses.audioInputs);
        const std::vector<bool> outputsActive = activeFlags(buses.audioOutputs);

        // The new lists are completed on the side and swapped in last, so an exception while they
        // are built leaves the host's lists as they were.
        Vst::BusList newInputs(Vst::kAudio, Vst::kInput);
        Vst::BusList newOutputs(Vst::kAudio, Vst::kOutput);
        AddAudioBuses(newInputs, kBusInput, config);
        AddAudioBuses(newOutputs, kBusOutput, config);
        // With old flags {active, active} and one new input, just the first flag is carried over.
        // With more new buses than old ones, the added buses keep their defaults.
        for (std::size_t i = 0; i < newInputs.size() && i < inputsActive.size(); ++i)
            newInputs[i]->setActive(inputsActive[i]);
        for (std::size_t i = 0; i < newOutputs.size() && i < outputsActive.size(); ++i)
            newOutputs[i]->setActive(outputsActive[i]);
        buses.audioInputs.swap(newInputs);
        buses.audioOutputs.swap(newOutputs);
    } catch (const std::exception&) {
        return kResultFalse;
    }
    return kResultOk;
}

// ---- Set-up -----------------------------------------------------------------------

tresult IPlugVST3ProcessorBase::CanProcessSampleSize(int32 symbolicSampleSize) noexcept {
    return symbolicSampleSize == Vst::kSample32 || symbolicSampleSize == Vst::kSample64 ? kResultOk : kResultFalse;
}

Steinberg::uint32 IPlugVST3ProcessorBase::GetLatencySamples() const noexcept {
    return static_cast<Steinberg::uint32>(Latency());
}

Steinberg::uint32 IPlugVST3ProcessorBase::GetTailSamples() const noexcept {
    // INT_MAX stands for an endless tail and has to become the VST 3 constant; cast directly, it
    // would tell the host a finite length of 2147483647 samples.
    return TailSize() == INT_MAX ? Vst::kInfiniteTail : static_cast<Steinberg::uint32>(TailSize());
}

tresult IPlugVST3ProcessorBase::SetupProcessing(const Vst::ProcessSetup& setup) noexcept {
    if (CanProcessSampleSize(setup.symbolicSampleSize) != kResultOk) return kResultFalse;
    // A rate the DSP cannot run at, or a block whose buffers cannot be had, is refused
    // as every format refuses it; the previous set-up stays.
    if (!BindingCore::AcceptsSampleRate(setup.sampleRate) ||
        !BindingCore::AcceptsMaxBlockFrames(setup.maxSamplesPerBlock))
        return kResultFalse;
    try {
        // Memory for the largest announced block is arranged here, where a failure can still be
        // reported to the host.
        midiOutputQueue_.Resize(setup.maxSamplesPerBlock);
        binding_.Prepare(setup.sampleRate, setup.maxSamplesPerBlock);
        // Stored last, so that if one of the calls above throws, Process goes on reading the
        // earlier sample size and process mode.
        processSetup_ = setup;
    } catch (const std::exception&) {
        return kResultFalse;
    }
    return kResultOk;
}

tresult IPlugVST3ProcessorBase::SetProcessing(Steinberg::TBool state) noexcept {
    // Stopping resets the DSP, so a later start does not continue from old state; starting itself
    // needs no work here.
    if (!state) {
        try {
            binding_.ResetDsp();
        } catch (const std::exception&) {
            return kResultFalse;
        }
    }
    return kResultOk;
}

// ---- Processing -------------------------------------------------------------------

tresult IPlugVST3ProcessorBase::Process(Vst::ProcessData& data, const Vst::BusList& audioInputs,
                                        const Vst::BusList& audioOutputs) noexcept {
    // 1. Context: the host's transport, kept for blocks that come without one.
    ReadProcessContext(data.processContext);
    // 2. Offline rendering follows the process mode of the setup.
    SetRenderingOffline(processSetup_.processMode == Vst::kOffline);
    // 3. Parameter changes: each parameter's last value of the block, before the audio.
    ApplyParameterChanges(data.inputParameterChanges);
    // 4. Input events.
    if (AcceptsMidi()) ReadInputEvents(data.inputEvents);
    // 5. Audio.
    ProcessAudio(data, audioInputs, audioOutputs);
    // 6. Output events. Without a MIDI output there is nowhere for sent messages to
    //    go; they are dropped rather than kept to pile up block after block.
    if (EmitsMidi())
        WriteOutputEvents(data.outputEvents, data.numSamples);
    else
        midiOutputQueue_.Consume(midiOutputQueue_.Count());
    return kResultOk;
}

void IPlugVST3ProcessorBase::ReadProcessContext(const Vst::ProcessContext* context) noexcept {
    if (context) processContext_ = *context;
    SetTimeInfo(vst3::TimeInfoOf(processContext_));
}

void IPlugVST3ProcessorBase::ApplyParameterChanges(Vst::IParameterChanges* changes) noexcept {
    if (!changes) return;
    const int32 queueCount = changes->getParameterCount();
    for (int32 q = 0; q < queueCount; ++q) {
        Vst::IParamValueQueue* queue = changes->getParameterData(q);
        if (!queue) continue;
        int32 offset = 0;
        Vst::ParamValue value = 0.0;
        // Only the last point is read. With points 0.2 at frame 0 and 0.8 at frame 100, the
        // parameter gets 0.8 with offset 100 and the 0.2 is skipped. If the host does not deliver
        // the point, the parameter keeps its value.
        if (queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk) continue;
        const Vst::ParamID id = queue->getParameterId();
        // The ranges are tested in this order: bypass, the plug-in's own parameters, then MIDI
        // controllers. An ID that fits none of them is ignored. Bypass is a switch here, and
        // exactly 0.5 still means off.
        if (id == kBypassParamId) {
            SetBypassed(value > 0.5);
        } else if (id < static_cast<Vst::ParamID>(plug_.NParams())) {
            binding_.HostNormalizedValueToAudio(static_cast<int>(id), value, offset);
        } else if (id >= kMidiControllerParamBase && AcceptsMidi()) {
            // VST 3 hosts deliver MIDI controllers as parameter changes, so they are turned back
            // into messages here. The point's offset goes along to place the message within the
            // block, and the editor receives a copy.
            const MidiMessage message = MidiControllerParamToMessage(id, value, offset);
            queues_.midiToEditor.Push(message);
            ProcessMidiMessage(message);
        }
    }
}

void IPlugVST3ProcessorBase::ReadInputEvents(Vst::IEventList* events) noexcept {
    if (events) {
        const int32 count = events->getEventCount();
        for (int32 i = 0; i < count; ++i) {
            Vst::Event event{};
            if (events->getEvent(i, event) != kResultOk) continue;
            if (event.type == Vst::Event::kDataEvent) {
                // The message refers to the host's bytes without copying them here, so receivers
                // must not keep the pointer beyond this block. Unlike short messages, SysEx is not
                // passed on to the editor.
                ProcessSysExMessage(
                    SysExMessage{event.sampleOffset, static_cast<int32_t>(event.data.size), event.data.bytes});
            } else if (const auto message = EventToMidiMessage(event)) {
                ProcessMidiMessage(*message);
                queues_.midiToEditor.Push(*message);
            }
        }
    }
    // The editor's messages are taken even when the host sends no event list. They follow the
    // host's events regardless of their offsets.
    MidiMessage fromEditor;
    while (queues_.midiFromEditor.Pop(fromEditor)) ProcessMidiMessage(fromEditor);
}

void IPlugVST3ProcessorBase::ProcessAudio(Vst::ProcessData& data, const Vst::BusList& audioInputs,
                                          const Vst::BusList& audioOutputs) noexcept {
    // Without a known sample size the width of the host's samples is unknown, so no audio is
    // touched.
    if (CanProcessSampleSize(processSetup_.symbolicSampleSize) != kResultOk) return;
    const SampleKind kind =
        processSetup_.symbolicSampleSize == Vst::kSample64 ? SampleKind::kFloat64 : SampleKind::kFloat32;
    // A host may send more than it set up (or never set up at all).
    binding_.RunBlock(std::max(data.numSamples, 0), kind, [&](int firstFrame, int nFrames) {
        // The connections are made for the piece of the block being run: firstFrame says where it
        // starts in the host's buffers and nFrames how long it is.
        ConnectInputs(data, audioInputs, firstFrame, nFrames, kind);
        ConnectOutputs(data, audioOutputs, firstFrame, nFrames, kind);
    });
}

void* const* IPlugVST3ProcessorBase::HostBuffersFrom(const Vst::AudioBusBuffers& bus, int firstFrame,
                                                     SampleKind kind) noexcept {
    // The pointer comes from the union of 32-bit and 64-bit channels; kind tells the binding which
    // sample type it really points to.
    return binding_.HostBuffersFrom(reinterpret_cast<void* const*>(bus.channelBuffers64), HostChannelCount(bus),
                                    firstFrame, kind);
}

void IPlugVST3ProcessorBase::ConnectInputs(Vst::ProcessData& data, const Vst::BusList& audioInputs, int firstFrame,
                                           int nFrames, SampleKind kind) noexcept {
    const int channels = ChannelCount(kBusInput);
    // Every input channel starts on its own buffer, and the calls below connect those the host
    // supplies. A channel the host leaves out therefore keeps no pointer from an earlier block.
    ConnectChannels(kBusInput, 0, channels, false);
    // Without host inputs the channels stay on their own buffers: a host pointer from
    // an earlier block is not valid any more.
    if (data.numInputs <= 0 || !data.inputs) return;

    const Vst::AudioBusBuffers& main = data.inputs[0];
    const int mainChannels = HostChannelCount(main);
    const bool hasSideChain = MaxBusCount(kBusInput) > 1;
    // The side chain needs a layout that has one, a second bus from the host, and that bus being
    // active. If one of these is missing, the main bus alone is connected.
    if (hasSideChain && data.numInputs > 1 && IsBusActive(audioInputs, 1)) {
        sideChainActive_ = true;
        const Vst::AudioBusBuffers& side = data.inputs[1];
        const int sideChannels = HostChannelCount(side);
        const int sideStart = MainInputChannelCount();
        ConnectChannels(kBusInput, 0, std::min(channels, mainChannels), true);
        // Side-chain channels follow those of the main bus. With 3 plug-in channels, a stereo main
        // bus and a stereo side chain, sideStart is 2 and min(3, 4) - 2 = 1 channel is connected;
        // the host's surplus channel is left out.
        ConnectChannels(kBusInput, sideStart, std::min(channels, sideStart + sideChannels) - sideStart, true);
        AttachHostBuffers(kBusInput, 0, mainChannels, HostBuffersFrom(main, firstFrame, kind), nFrames, kind);
        AttachHostBuffers(kBusInput, sideStart, sideChannels, HostBuffersFrom(side, firstFrame, kind), nFrames, kind);
        return;
    }
    // The flag remembers that an earlier block had a side chain, so the buffers are cleared once
    // at the change and not in every block after it.
    if (hasSideChain && sideChainActive_) {
        // The side chain went away: its last audio must not linger in the buffers.
        ClearChannelBuffers();
        sideChainActive_ = false;
    }
    ConnectChannels(kBusInput, 0, std::min(channels, mainChannels), true);
    AttachHostBuffers(kBusInput, 0, mainChannels, HostBuffersFrom(main, firstFrame, kind), nFrames, kind);
}

void IPlugVST3ProcessorBase::ConnectOutputs(Vst::ProcessData& data, const Vst::BusList& audioOutputs, int firstFrame,
                                            int nFrames, SampleKind kind) noexcept {
    const int channels = ChannelCount(kBusOutput);
    int first = 0;
    // A null output array counts as no buses; the loop is then skipped and the last call of this
    // method puts the channels on their own buffers.
    const int hostBuses = data.outputs ? std::max(data.numOutputs, 0) : 0;
    for (int i = 0; i < hostBuses; ++i) {
        const Vst::AudioBusBuffers& bus = data.outputs[i];
        const int busChannels = HostChannelCount(bus);
        // An inactive bus's channels render into their own buffers, which the host never sees.
        ConnectChannels(kBusOutput, first, std::min(channels, first + busChannels) - first,
                        IsBusActive(audioOutputs, i));
        // Channels behind this bus are disconnected until a later bus claims them. With two active
        // stereo buses and 4 channels, the first pass connects 0 and 1 and disconnects 2 and 3;
        // the second starts at first = 2 and connects those.
        ConnectChannels(kBusOutput, first + busChannels, channels - (first + busChannels), false);
        AttachHostBuffers(kBusOutput, first, busChannels, HostBuffersFrom(bus, firstFrame, kind), nFrames, kind);
        first += busChannels;
    }
    ConnectChannels(kBusOutput, first, channels - first, false);
}

void IPlugVST3ProcessorBase::WriteOutputEvents(Vst::IEventList* events, int nFrames) noexcept {
    if (!events) {
        // Nothing is consumed on this path, so the messages wait for a block in which the host
        // brings an event list. SysEx from the editor stays in its queue as well.
        midiOutputQueue_.ShiftOffsets(nFrames);
        return;
    }
    const int count = midiOutputQueue_.Count();
    for (int i = 0; i < count; ++i)
        if (auto event = MidiMessageToEvent(midiOutputQueue_.At(i))) events->addEvent(*event);
    // Removes everything the loop has seen, including messages for which there was no VST 3 event.
    midiOutputQueue_.Consume(count);

    // A VST 3 data event points to its bytes instead of holding them, so every message gets a slot
    // of its own in this member array, which outlives the call. When the slots are used up,
    // further messages stay queued for a later block.
    for (SysExData& slot : sysExOut_) {
        if (!queues_.sysExFromEditor.Pop(slot)) break;
        Vst::Event event = SysExToEvent(slot.offset, slot.size, slot.data);
        events->addEvent(event);
    }
}

}  // namespace cranzel
