/*
 * Builds the recording plug-in and fills its records as the binding calls it. Make turns a spec
 * into a configuration, sets up the parameters and captures the default preset, but leaves
 * initialize to the test. From then on the overrides append to plain vectors, and some also pass
 * the call on to IPlugVST3 so that the framework's own handling still runs. The length of
 * `renders` serves as a clock: each parameter change notes it, which places the change between
 * blocks.
 */
#include "test_plug.h"

#include <cstdio>

namespace cranzel::test {

namespace {
PluginConfig ConfigFor(const TestPlugSpec& spec) {
    PluginConfig config;
    config.paramCount = spec.paramCount;
    config.presetCount = spec.presetCount;
    config.channelIoSpec = spec.channelIo;
    config.effectName = "TestPlug";
    config.productTitle = "TestPlug";
    config.vendorName = "tests";
    config.acceptsMidi = spec.acceptsMidi;
    config.emitsMidi = spec.emitsMidi;
    config.effectKind = spec.effectKind;
    config.hasEditor = spec.hasEditor;
    config.editorWidth = 400;
    config.editorHeight = 300;
    config.editorMinWidth = 100;
    config.editorMaxWidth = 1000;
    config.editorMinHeight = 100;
    config.editorMaxHeight = 1000;
    return config;
}
}  // namespace

// Parameter 3 becomes "Param 3" with default 30. Defaults stay inside the range up to index 10, so
// for up to 11 parameters.
void InitDefaultParams(IEditorDelegate& plug) {
    for (int i = 0; i < plug.NParams(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Param %d", i);
        plug.GetParam(i)->InitFloat(name, 10.0 * i, 0.0, 100.0, 0.01, "%");
    }
}

Steinberg::IPtr<TestPlug> TestPlug::Make(const TestPlugSpec& spec) {
    Steinberg::IPtr<TestPlug> plug = Steinberg::owned(new TestPlug(ConfigFor(spec)));
    if (spec.initParams)
        spec.initParams(*plug);
    else
        InitDefaultParams(*plug);
    // Must follow the parameter set-up, so that the captured preset holds these defaults.
    plug->CaptureDefaultPreset();
    return plug;
}

TestPlug::TestPlug(const PluginConfig& config) : IPlugVST3(config) {
    // RenderBlock records on the audio path: room for every test's blocks up front.
    renders.reserve(256);
}

void TestPlug::RenderBlock(Sample** inputs, Sample** outputs, int nFrames) noexcept {
    // Recorded before any output is written: if the host passes the same buffers for both, the
    // samples would already be halved. An input of 0.25 gives 0.125.
    if (recordAudioThread) Record(inputs, nFrames);
    const int inputCount = ChannelCount(kBusInput);
    for (int k = 0; k < ChannelCount(kBusOutput); ++k)
        for (int i = 0; i < nFrames; ++i) outputs[k][i] = k < inputCount ? inputs[k][i] * 0.5 : -1.0;
}

void TestPlug::Record(Sample** inputs, int nFrames) {
    RenderCall call;
    call.frames = nFrames;
    for (int i = 0; i < NParams(); ++i) call.paramValues.push_back(GetParam(i)->GetValue());
    for (int k = 0; k < ChannelCount(kBusInput); ++k) {
        call.inputConnected.push_back(IsChannelConnected(kBusInput, k));
        // An empty block has no sample to read, so 0 stands in.
        call.firstInputSamples.push_back(nFrames > 0 ? inputs[k][0] : 0.0);
    }
    renders.push_back(std::move(call));
}

void TestPlug::ProcessMidiMessage(const MidiMessage& message) {
    if (recordAudioThread) midiProcessed.push_back(message);
    IPlugVST3::ProcessMidiMessage(message);
}

void TestPlug::OnParamChange(int paramIdx, ParamChangeSource source, int sampleOffset) {
    // With recording off only the host's changes are dropped; those from presets or the editor are
    // still kept.
    if (recordAudioThread || source != kSourceHost)
        paramChanges.push_back({paramIdx, source, sampleOffset, renders.size()});
    IPlugVST3::OnParamChange(paramIdx, source, sampleOffset);
}

void TestPlug::OnEditorParamChange(int paramIdx, ParamChangeSource source) {
    editorParamChanges.push_back({paramIdx, source, 0, renders.size()});
}

void TestPlug::SendParameterValueToEditor(int paramIdx, double value, bool normalized) {
    editorValues.push_back({paramIdx, value, normalized});
}

void TestPlug::OnStateRestored() {
    ++stateRestoredCalls;
    IPlugVST3::OnStateRestored();
}

// Clearing keeps the capacity of `renders`, so the room reserved in the constructor remains.
// `idleHooks` and `recordAudioThread` are left alone.
void TestPlug::ClearRecords() {
    renders.clear();
    paramChanges.clear();
    editorParamChanges.clear();
    editorValues.clear();
    midiProcessed.clear();
    sysExProcessed.clear();
    midiToEditor.clear();
    resets = 0;
    hostKnownCalls = 0;
    stateRestoredCalls = 0;
    activeChanges.clear();
}

}  // namespace cranzel::test
