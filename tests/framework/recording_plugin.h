#pragma once
// A plug-in object for the framework tests: n parameters of 0 to 100 (defaults 10,
// 20, 30, …) and every notification that reaches the host or the editor written
// to a log as one readable line, so a test can compare the exact sequence.

#include <string>
#include <vector>

#include "framework/api_base.h"
#include "host_call_recorder.h"

namespace cranzel::test {

inline PluginConfig RecordingConfig(int nParams, int nPresets = 1) {
    PluginConfig config;
    config.paramCount = nParams;
    config.presetCount = nPresets;
    config.effectName = "Recorder";
    config.editorWidth = 1024;
    config.editorHeight = 627;
    config.editorMinWidth = 341;
    config.editorMaxWidth = 3072;
    config.editorMinHeight = 209;
    config.editorMaxHeight = 1881;
    return config;
}

// The log lines of a change of every parameter from `source` ("Preset", "Host", ...)
// for a plug-in of `nParams`: OnParamChange, then OnEditorParamChange, per index.
inline std::vector<std::string> ChangeOfEveryParamLines(int nParams, const std::string& source) {
    std::vector<std::string> lines;
    for (int i = 0; i < nParams; ++i) {
        lines.push_back("OnParamChange(" + std::to_string(i) + "," + source + ",-1)");
        lines.push_back("OnEditorParamChange(" + std::to_string(i) + "," + source + ")");
    }
    return lines;
}

class RecordingPlugin : public HostCallRecorder<IPlugAPIBase> {
public:
    explicit RecordingPlugin(const PluginConfig& config) : HostCallRecorder(config) {
        for (int i = 0; i < NParams(); ++i) {
            const std::string name = "Param " + std::to_string(i);
            GetParam(i)->InitFloat(name.c_str(), 10.0 * (i + 1), 0.0, 100.0, 0.01);
        }
    }
    explicit RecordingPlugin(int nParams, int nPresets = 1) : RecordingPlugin(RecordingConfig(nParams, nPresets)) {}

    void OnParamChange(int idx, ParamChangeSource source, int offset) override {
        Record("OnParamChange(%d,%s,%d)", idx, ParamChangeSourceText(source), offset);
        IPlugAPIBase::OnParamChange(idx, source, offset);
    }
    void OnEditorParamChange(int idx, ParamChangeSource source) override {
        Record("OnEditorParamChange(%d,%s)", idx, ParamChangeSourceText(source));
    }
    // The editor side keeps the editor delegate's own defaults: these tests are about
    // the framework without a page, so the web editor's scripts stay out of the way.
    void* OpenEditorWindow(void* parent) override { return IEditorDelegate::OpenEditorWindow(parent); }
    void SendParameterValueToEditor(int idx, double value, bool normalized) override {
        Record("SendParameterValueToEditor(%d,%.17g,%d)", idx, value, normalized);
        IEditorDelegate::SendParameterValueToEditor(idx, value, normalized);
    }
    void SendDataToEditor(int msgTag, int size, const void* data) override {
        IEditorDelegate::SendDataToEditor(msgTag, size, data);
    }
    void SendControlMessageToEditor(int ctrlTag, int msgTag, int size, const void* data) override {
        IEditorDelegate::SendControlMessageToEditor(ctrlTag, msgTag, size, data);
    }
    void SendMidiToEditor(const MidiMessage& m) override { IEditorDelegate::SendMidiToEditor(m); }
    void OnMidiForEditor(const MidiMessage& m) override {
        Record("OnMidiForEditor(%d,%d,%d,%d)", m.offset, m.status, m.data1, m.data2);
    }
    void OnSysExForEditor(const SysExMessage& m) override {
        Record("OnSysExForEditor(%d,%d,%d)", m.offset, m.size, m.size > 0 ? m.data[0] : -1);
    }
    void OnPresetRecalled() override { Record("OnPresetRecalled"); }
    void HostSpecificSetup() override { Record("HostSpecificSetup"); }
    void OnHostKnown() override { Record("OnHostKnown"); }
    void IdleHook() override { Record("IdleHook"); }

    // The queues, as the VST 3 processor side reaches them.
    using IPlugAPIBase::midiMsgsFromEditor_;
    using IPlugAPIBase::midiMsgsFromProcessor_;
    using IPlugAPIBase::paramChangeFromProcessor_;
    using IPlugAPIBase::StartIdleTimer;
    using IPlugAPIBase::StopIdleTimer;
    using IPlugAPIBase::sysExDataFromEditor_;
    using IPlugAPIBase::sysExDataFromProcessor_;
    using IPlugAPIBase::sysExScratch_;

    std::vector<double> Values() const { return ParamValues(*this); }
};

}  // namespace cranzel::test
