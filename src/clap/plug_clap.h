#pragma once
// IPlugCLAP: the CLAP binding of the framework. One object is the whole plug-in
// instance to a CLAP host: its audio ports, parameters, state, latency and editor,
// over the same format-neutral plug-in (the API base) and processor core as the VST 3
// and LV2 bindings, so the plug-in class on top of it runs the same block processing.
//
// What a host does with it (plugin_instance.cpp checks every call on the way in):
//   1. init: the host's extensions are looked up, the host identified, the module's
//      run loop joined (Linux).                                           [main-thread]
//   2. activate: the sample rate and the largest block go to the binding core, which
//      refuses what no format can run; deactivate.                        [main-thread]
//   3. start_processing, process block after block, stop_processing (the DSP is reset,
//      as at a VST 3 setProcessing(false)), reset.                       [audio-thread]
//   4. process, in phases: transport, parameter events, audio, output events. Each
//      parameter takes the last value the block's events give it, before the audio,
//      as the VST 3 binding takes the last point of each parameter queue, so both
//      formats sound alike wherever their hosts hand the same values at the same
//      block starts; the change is reported at that event's offset.
//   5. params: the five parameters (ID = index, plain values in their own units) and
//      the bypass (kClapBypassParamId); flush outside processing.
//   6. state: the parameter chunk and the bypass flag, the bytes of the VST 3
//      component state.
//   7. gui: the editor in the host's window (x11 or win32), sized by the one editor
//      scale; set_scale is the host's content scale factor.               [main-thread]
//   8. The page turns a knob: its gestures and values, checked by the binding core,
//      wait in a queue for the next block or flush, which the host is asked for
//      (request_flush); they leave as gesture and value events.
//   9. A value the audio took from the host reaches the page on the main thread: the
//      host is asked for a callback, and the idle tick looks too.
//
// Nothing in process allocates, locks or throws.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include <clap/clap.h>

#include "clap/clap_host.h"
#include "framework/binding_core.h"
#include "framework/binding_editor_slots.h"
#include "framework/processor.h"
#include "framework/transfer_queue.h"

namespace cranzel {

class IPlugCLAP : public BindingEditorSlots, public IPlugProcessor {
public:
    // Gestures and values of the editor that wait for the host's next block or flush.
    static constexpr int kEditorEventCapacity = 1024;

    // [construction] The framework bases from the configuration; every channel
    // connected, the bypass delay line when there are inputs.
    explicit IPlugCLAP(const PluginConfig& config);
    ~IPlugCLAP() override;

    // ---- Life cycle ------------------------------------------------------------------
    // [ui] The host's extensions, its identity, the run loop.
    void Init(const clap_host_t* host);
    // [ui, destroy] Closes the editor and leaves the run loop; called before
    // the object goes, while the host can still be reached.
    void Shutdown();
    // [set-up, not active] The set-up; false, and nothing changed, when the
    // binding core refuses it or the buffers cannot be had.
    bool Activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    // [set-up, active]
    void Deactivate();
    // [set-up, active] stop_processing and reset: the DSP is reset.
    void ResetDsp() override;
    // [audio] One block.
    clap_process_status Process(const clap_process_t& process) noexcept;
    // [ui] on_main_thread.
    void OnMainThread();
    // [ui] render.set: offline rendering from the next block on.
    void SetRenderMode(clap_plugin_render_mode mode) noexcept { renderMode_.store(mode, std::memory_order_relaxed); }
    const ClapHost& Host() const noexcept { return host_; }

    // ---- audio-ports [main-thread] -------------------------------------------------
    uint32_t AudioPortCount(bool isInput) const noexcept;
    bool AudioPortInfo(uint32_t index, bool isInput, clap_audio_port_info_t& info) const noexcept;

    // ---- params -------------------------------------------------------------------
    // [ui] The five parameters in index order, then the bypass.
    uint32_t ParamCount() const noexcept;
    bool ParamInfo(uint32_t index, clap_param_info_t& info) const noexcept;
    bool ParamValue(clap_id id, double& value) const noexcept;
    // The parameter's display text with its unit, and back; false for an unknown ID,
    // a value that is no number, text that is no value, or no room for the text.
    bool ValueToText(clap_id id, double value, char* text, uint32_t capacity) const;
    bool TextToValue(clap_id id, const char* text, double& value) const;
    // [audio or ui, never during a block: audio while active] The host's events and the
    // editor's waiting ones, without audio.
    void Flush(const clap_input_events_t* in, const clap_output_events_t* out) noexcept;

    // ---- state [main-thread] ------------------------------------------------------
    bool SaveState(const clap_ostream_t& stream) const;
    bool LoadState(const clap_istream_t& stream);

    // ---- latency [main-thread] ----------------------------------------------------
    uint32_t LatencyFrames() const noexcept;

    // ---- gui [main-thread] (clap_gui.cpp) -------------------------------------------
    bool GuiIsApiSupported(const char* api, bool isFloating) const noexcept;
    bool GuiCreate(const char* api, bool isFloating);
    void GuiDestroy();
    bool GuiSetScale(double scale);
    bool GuiGetSize(uint32_t& width, uint32_t& height) const noexcept;
    bool GuiCanResize() const noexcept;
    bool GuiGetResizeHints(clap_gui_resize_hints_t& hints) const noexcept;
    bool GuiAdjustSize(uint32_t& width, uint32_t& height) const;
    bool GuiSetSize(uint32_t width, uint32_t height);
    bool GuiSetParent(const clap_window_t& window);
    bool GuiShow();
    bool GuiHide();

    // ---- Framework operations that reach the host [ui] ----------------------------
    // The editor's gestures and values, checked by the binding core
    // (BindingEditorSlots), wait for the next block or flush; the host is asked for one.
    void BeginHostParamEdit(int paramIdx) override;
    void InformHostOfParamValue(int paramIdx, double normalized) override;
    void EndHostParamEdit(int paramIdx) override;
    // The editor asks for a new (logical) size: the host is asked for it at the
    // editor's scale (request_resize), when the size changed.
    bool RequestEditorResize(int width, int height) override;
    // The idle tick: values the audio took reach the page.
    void IdleHook() override;
    // [audio] This plug-in format carries no MIDI here: nothing is sent.
    bool SendMidiMessage(const MidiMessage& message) override;

protected:
    BindingCore& Binding() noexcept override { return binding_; }
    // [ui] The desktop's scale for an editor in `parent` (null: before the
    // editor has a window): the platform's answer unless a test knows better.
    virtual float DesktopScaleFor(void* parent);

private:
    // A gesture or value of the editor on its way to the host.
    struct EditorEvent {
        uint16_t type = 0;  // CLAP_EVENT_PARAM_GESTURE_BEGIN, _END or CLAP_EVENT_PARAM_VALUE
        int32_t paramIdx = 0;
        double plain = 0.0;
    };
    // The last value a block's events give one parameter.
    struct PendingValue {
        bool set = false;
        double value = 0.0;
        int offset = 0;
    };

    // The phases of a block (and of flush).
    void ReadTransport(const clap_event_transport_t* transport) noexcept;
    void ApplyInputEvents(const clap_input_events_t* in, uint32_t frames) noexcept;
    void ProcessAudio(const clap_process_t& process) noexcept;
    void WriteOutputEvents(const clap_output_events_t* out) noexcept;
    void AttachPort(int direction, const clap_audio_buffer_t* port, SampleKind kind, int firstFrame,
                    int nFrames) noexcept;

    // [ui] The editor event, then a flush asked for.
    void QueueEditorEvent(uint16_t type, int paramIdx, double plain);
    // [audio] The page is to follow parameter `paramIdx`; the host is asked for a
    // main-thread callback once until it comes.
    void MarkForEditor(int paramIdx) noexcept;
    // [ui] Every parameter marked goes to the page.
    void SendMarkedValuesToEditor();
    // [ui] Whether the gui has a parent to show the editor in.
    bool OpenEditorInParent();

    BindingCore binding_;
    ClapHost host_;
    bool active_ = false;
    std::atomic<clap_plugin_render_mode> renderMode_{CLAP_RENDER_REALTIME};
    std::vector<PendingValue> pendingValues_;  // per parameter, for the block being read
    PendingValue pendingBypass_;
    TransferQueue<EditorEvent> editorEvents_{kEditorEventCapacity};  // [ui] -> [audio]
    std::unique_ptr<std::atomic<bool>[]> markedForEditor_;           // per parameter, [audio] -> [ui]
    std::atomic<bool> callbackAsked_{false};

    // The gui, between create and destroy.
    bool guiCreated_ = false;
    void* parent_ = nullptr;
    bool editorOpen_ = false;
};

}  // namespace cranzel
