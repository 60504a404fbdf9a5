#pragma once
// TestPlug: an IPlugVST3 with a configuration of the test's choosing (channel
// layouts, MIDI, groups, kinds) that records what the binding calls on the plug-in.
// Its RenderBlock halves every input channel into the output of the same index and
// writes -1 into outputs without an input, so a rendered block is told apart from
// the bypass pass-through at a glance.

#include <functional>
#include <string>
#include <vector>

#include "framework/plugin_config.h"
#include "pluginterfaces/base/smartpointer.h"
#include "vst3/plug_vst3.h"

namespace cranzel::test {

struct TestPlugSpec {
    const char* channelIo = "2-2";
    int paramCount = 3;
    int presetCount = 1;
    int effectKind = 0;
    bool acceptsMidi = false;
    bool emitsMidi = false;
    bool hasEditor = true;
    // Initialises the parameters; by default parameter i is "Param i", 0 to 100 %, default 10 × i.
    std::function<void(IEditorDelegate&)> initParams;
};

class TestPlug : public IPlugVST3 {
public:
    struct RenderCall {
        int frames = 0;
        std::vector<double> paramValues;  // every plug-in parameter's value when the block ran
        std::vector<bool> inputConnected;
        std::vector<double> firstInputSamples;  // of every input channel, 0 for an empty block
    };
    struct ParamChange {
        int index;
        ParamChangeSource source;
        int offset;
        std::size_t rendersBefore;  // blocks rendered before the change arrived
    };
    struct EditorValue {
        int index;
        double value;
        bool normalized;
    };

    static Steinberg::IPtr<TestPlug> Make(const TestPlugSpec& spec = {});
    ~TestPlug() override { StopIdleTimer(); }

    // Records, in call order. With `recordAudioThread` false the audio-thread calls
    // record nothing (so the audio path can be checked for allocations).
    bool recordAudioThread = true;
    std::vector<RenderCall> renders;
    std::vector<ParamChange> paramChanges;
    std::vector<ParamChange> editorParamChanges;  // offset unused
    std::vector<EditorValue> editorValues;
    std::vector<MidiMessage> midiProcessed;
    std::vector<SysExMessage> sysExProcessed;
    std::vector<MidiMessage> midiToEditor;
    int resets = 0;
    int hostKnownCalls = 0;
    int stateRestoredCalls = 0;
    int idleHooks = 0;
    std::vector<bool> activeChanges;

    void RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept override;
    void ResetDsp() override { ++resets; }
    void OnActiveChanged(bool active) override { activeChanges.push_back(active); }
    void ProcessMidiMessage(const MidiMessage& message) override;
    void ProcessSysExMessage(const SysExMessage& message) override { sysExProcessed.push_back(message); }
    void OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) override;
    void OnEditorParamChange(int paramIdx, ParamChangeSource source) override;
    void SendParameterValueToEditor(int paramIdx, double value, bool normalized) override;
    void SendMidiToEditor(const MidiMessage& message) override { midiToEditor.push_back(message); }
    void OnHostKnown() override { ++hostKnownCalls; }
    void OnStateRestored() override;
    void IdleHook() override { ++idleHooks; }

    // Reaching into the framework for the tests.
    using IPlugAPIBase::OnIdleTick;
    using IPlugAPIBase::StartIdleTimer;
    void QueueSysExForHost(const SysExMessage& message) { QueueSysExFromEditor(message); }
    void ClearRecords();
    // The host-side parameter object with this ID (null when there is none).
    Steinberg::Vst::Parameter* HostParameter(Steinberg::Vst::ParamID id) { return parameters.getParameter(id); }

    // A view of the test's own, for the editor link.
    std::function<Steinberg::IPlugView*()> makeView;

protected:
    explicit TestPlug(const PluginConfig& config);
    void Record(Sample** inputs, int nFrames);
    Steinberg::IPlugView* MakeEditorView() override { return makeView ? makeView() : nullptr; }
};

// The parameter set the default spec gets: "Param i", 0 to 100, step 0.01, label "%".
void InitDefaultParams(IEditorDelegate& plug);

}  // namespace cranzel::test
