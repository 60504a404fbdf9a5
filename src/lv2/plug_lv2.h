#pragma once
// IPlugLV2: the LV2 binding of the framework. One object is the whole plug-in
// instance to an LV2 host: its ports, its audio and, through the UI that reaches it by
// instance access, its editor. It sits beside the VST 3 binding on the same
// format-neutral plug-in (the API base) and processor core, so the plug-in class on
// top of it runs the same block processing as under VST 3.
//
// What a host does with it:
//   1. instantiate: the plug-in object, the sample rate and the largest block from
//      the host's options, refused as every format refuses them (a rate that is no
//      finite number above 0, a block beyond the buffers' limit), then the port
//      layout (PrepareForHost).                                             [set-up]
//   2. connect_port for every port (ConnectPort).                            [audio]
//   3. activate: the DSP is reset, as at a VST 3 setupProcessing.           [set-up]
//   4. run, block after block: the control ports are read once per call, as the VST 3
//      binding takes the last automation point per block, then the audio runs through
//      the processor core in stretches; a port left unconnected is silence (Run). [audio]
//   5. deactivate: the DSP is reset, as at a VST 3 setProcessing(false).    [set-up]
//   6. The UI turns a control: touch and a port write to the host (the UI link). [ui]
//
// The sequences every format shares are the binding core's (framework/binding_core.h);
// this class translates LV2's ports and calls into them. The host saves the control
// ports itself: the parameters and the enabled (bypass) port are all the state there
// is, so no state extension is needed.
//
// Nothing in Run allocates, locks or throws.

#include <cstdint>
#include <vector>

#include "framework/binding_editor_slots.h"
#include "framework/binding_core.h"
#include "framework/processor.h"
#include "lv2/port_layout.h"

namespace cranzel {

// How the plug-in reaches the host's side of an open UI (ui:touch and the UI's port
// writes). Set by the UI while it exists; every call comes on the UI thread.
class Lv2UiLink {
public:
    virtual ~Lv2UiLink() = default;
    // [ui] A gesture on the control of `port` begins (true) or ends (false).
    virtual void TouchPort(int port, bool grabbed) = 0;
    // [ui] The control of `port` takes `value` (in the port's own unit).
    virtual void WritePort(int port, float value) = 0;
    // [ui] The editor asks for a new size (logical pixels); true when the host was asked.
    virtual bool ResizeEditor(int width, int height) = 0;
};

class IPlugLV2 : public BindingEditorSlots, public IPlugProcessor {
public:
    // Used until the host tells the largest block it will run.
    static constexpr int kDefaultMaxBlockLength = 4096;

    // [construction] The framework bases from the configuration; every channel
    // connected, the bypass delay line when there are inputs.
    explicit IPlugLV2(const PluginConfig& config);
    ~IPlugLV2() override;

    // [set-up, after the plug-in constructor] The sample rate and buffers for
    // `maxBlockLength` frames (kDefaultMaxBlockLength for 0 or less: the host did not
    // say), then the port layout (it needs the parameters' names). False, and no
    // layout, when the binding core refuses the set-up.
    bool PrepareForHost(double sampleRate, int maxBlockLength);
    const Lv2PortLayout& PortLayout() const noexcept { return layout_; }

    // [audio] connect_port; an index outside the layout is ignored.
    void ConnectPort(uint32_t port, void* data) noexcept;
    // [set-up] activate / deactivate.
    void Activate();
    void Deactivate();
    // [audio] run.
    void Run(uint32_t nFrames) noexcept;

    // [set-up, not while running] A new sample rate (options interface): stored and
    // the DSP reset, as a VST 3 setupProcessing does; false (nothing changed) when the
    // binding core refuses it.
    bool ChangeSampleRate(double sampleRate);
    // [set-up, not while running] A new largest block (kDefaultMaxBlockLength for 0 or
    // less): the buffers follow; longer blocks are run in stretches. False (nothing
    // changed) when the binding core refuses it.
    bool ChangeMaxBlockLength(int maxBlockLength);

    // [ui] A port's value as the host reports it to the UI (port_event). For a parameter
    // port, the parameter takes it and the page follows, as at a VST 3
    // setParamNormalized; false for any other port.
    bool HostChangedPort(int port, float value);

    // [ui] The open UI, or null when it goes.
    void SetUiLink(Lv2UiLink* link) noexcept { uiLink_ = link; }
    Lv2UiLink* UiLink() const noexcept { return uiLink_; }

    // ---- Framework operations that reach the host [ui] ---------------------------
    // The editor's values and gestures, checked by the binding core
    // (BindingEditorSlots), become touch and port writes of the UI.
    void BeginHostParamEdit(int paramIdx) override;
    void InformHostOfParamValue(int paramIdx, double normalized) override;
    void EndHostParamEdit(int paramIdx) override;
    bool RequestEditorResize(int width, int height) override;

    // [audio] This plug-in format carries no MIDI here: nothing is sent.
    bool SendMidiMessage(const MidiMessage& message) override;

protected:
    BindingCore& Binding() noexcept override { return binding_; }

private:
    // The phases of run.
    void ReadControlPorts() noexcept;
    void AttachAudio(int direction, int firstFrame, int nFrames) noexcept;
    void WriteLatencyPort() noexcept;

    BindingCore binding_;
    Lv2PortLayout layout_;
    std::vector<void*> ports_;         // by port index, as the host connected them
    std::vector<float> lastControls_;  // the parameter ports' values at the last run
    bool controlsSeen_ = false;        // false until the first run read the controls
    Lv2UiLink* uiLink_ = nullptr;
};

}  // namespace cranzel
