#pragma once
// IPlugAPIBase: the layer between the format-neutral plug-in and a format binding.
//
//   1. A knob turned on the page: BeginParamChangeFromEditor → BeginHostParamEdit,
//      SetParameterValueFromEditor → value stored, InformHostOfParamValue, change
//      notifications; EndParamChangeFromEditor → EndHostParamEdit. The format
//      bindings check them on the way (framework/binding_core.h).          [ui]
//   2. MIDI between the audio thread and the editor: five SPSC transfer queues,
//      allocated once here; the idle tick (every 50 ms, UI thread) forwards what the
//      processor queued to the editor.
//   3. The host: SetHost identifies it once per instance.
//
// The host notifications are virtual operations with empty defaults; the format
// bindings replace them. Slot order continues after IPluginBase's slot 42.

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/midi_message.h"
#include "framework/plugin_base.h"
#include "framework/plugin_config.h"
#include "platform/timer.h"
#include "framework/transfer_queue.h"

namespace cranzel {

// A parameter value queued for the editor (16 bytes).
struct ParamTuple {
    int32_t idx = 0;
    double value = 0.0;
};
static_assert(sizeof(ParamTuple) == 16);

// A system-exclusive message in a queue cell: offset, size and up to 512 data bytes.
struct SysExData {
    static constexpr int kMaxBytes = 512;
    int32_t offset = 0;
    int32_t size = 0;
    uint8_t data[kMaxBytes] = {};
};
static_assert(sizeof(SysExData) == 520);

class IPlugAPIBase : public IPluginBase {
public:
    static constexpr int kParamQueueCapacity = 512;
    static constexpr int kMidiQueueCapacity = 32;
    static constexpr int kSysExQueueCapacity = 4;
    static constexpr int kIdleTimerIntervalMs = 50;

    // [ui] Builds the framework part of the plug-in object from its configuration.
    explicit IPlugAPIBase(const PluginConfig& config);
    // [ui] Cancels the idle timer first, so that no tick reaches a half-destroyed object.
    ~IPlugAPIBase() override;

    // [ui] Replacements of editor-delegate slots. SysEx from the editor that does not
    // fit a queue cell (more than 512 bytes, or a negative size) is dropped.
    void PushAllParamsToHost() override;                                                        // 22
    void BeginParamChangeFromEditor(int paramIdx) override;                                     // 23
    void SetParameterValueFromEditor(int paramIdx, double normalized) override;                 // 24
    void EndParamChangeFromEditor(int paramIdx) override;                                       // 25
    bool EditorResized(int width, int height, bool askHost) override;                           // 26
    void SendMidiFromEditor(const MidiMessage& message) override;                               // 27
    void SendSysExFromEditor(const SysExMessage& message) override;                             // 28
    void SendDataFromEditor(int msgTag, int ctrlTag, int dataSize, const void* data) override;  // 29
    void QueueMidiFromEditor(const MidiMessage& message) override;                              // 30
    void QueueSysExFromEditor(const SysExMessage& message) override;                            // 31

    // [ui] Slots 43 to 65; the host-facing ones are replaced by the format binding.
    virtual bool ParamsMatchState(const uint8_t* stored, int startIdx) const;            // 43
    virtual bool ReservedApiHook44();                                                    // 44
    virtual bool ReservedApiHook45();                                                    // 45
    virtual void OnHostKnown();                                                          // 46
    virtual void ListImportantParams(int count, std::vector<int32_t>& list) const;       // 47
    virtual bool AcceptsViewConfiguration(int width, int height) const;                  // 48
    virtual void ReservedApiHook49();                                                    // 49
    virtual bool MidiNoteName(int noteNumber, char* name, int nameSize);                 // 50
    virtual int ReservedApiHook51();                                                     // 51
    virtual void IdleHook();                                                             // 52
    virtual int TrackColor(int& red, int& green, int& blue);                             // 53
    virtual void TrackName(std::string& name);                                           // 54
    virtual int TrackIndex();                                                            // 55
    virtual void TrackNamespace(std::string& name);                                      // 56
    virtual int TrackNamespaceIndex();                                                   // 57
    virtual void QueueParamValueForEditor(int paramIdx, double value, bool normalized);  // 58
    virtual void HostSpecificSetup();                                                    // 59
    virtual bool RequestEditorResize(int width, int height);                             // 60
    virtual void BeginHostParamEdit(int paramIdx);                                       // 61
    virtual void EndHostParamEdit(int paramIdx);                                         // 62
    virtual void InformHostOfParamValue(int paramIdx, double normalized);                // 63
    virtual void ReservedApiHook64();                                                    // 64
    virtual void ReservedApiHook65();                                                    // 65

    // [ui, once per instance] Records the host's name and version and identifies it.
    // The version is packed as 0xMMMMmmpp (major, minor, patch) for its text.
    void SetHost(const char* name, int version);
    // [ui] The idle tick: forwards queued processor MIDI and SysEx to the editor, then IdleHook.
    void OnIdleTick(Timer& timer);

protected:
    // [ui, from the plug-in constructor] Starts the 50 ms idle timer.
    void StartIdleTimer();
    // [any thread] Stops the idle timer; waits for a tick in progress. The ticks come
    // from the host's loop thread, which may not be the thread destroying the object,
    // so the most-derived destructor calls this first: a tick must not run while the
    // derived parts it calls into are being destroyed. Idempotent.
    void StopIdleTimer();

    // One producer and one consumer each: the audio thread on the processor side, the
    // UI thread (editor messages, idle tick) on the editor side.
    TransferQueue<ParamTuple> paramChangeFromProcessor_{kParamQueueCapacity};  // [audio] -> [ui]
    TransferQueue<MidiMessage> midiMsgsFromEditor_{kMidiQueueCapacity};        // [ui] -> [audio]
    TransferQueue<MidiMessage> midiMsgsFromProcessor_{kMidiQueueCapacity};     // [audio] -> [ui]
    TransferQueue<SysExData> sysExDataFromEditor_{kSysExQueueCapacity};        // [ui] -> [audio]
    TransferQueue<SysExData> sysExDataFromProcessor_{kSysExQueueCapacity};     // [audio] -> [ui]
    SysExData sysExScratch_{};  // the VST 3 processor's work record for outgoing SysEx
    std::unique_ptr<Timer> idleTimer_;
};

}  // namespace cranzel
