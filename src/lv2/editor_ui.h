#pragma once
// Lv2EditorUi: the plug-in's editor as an LV2 X11 UI.
//
//   1. The host instantiates the UI with its parent window, the plug-in's handle
//      (instance access), and optionally ui:resize and ui:touch. The UI makes a
//      child window of the editor's size inside the parent (at the editor's scale,
//      the desktop's, which the browser inside is given too), asks the host to fit
//      it, and opens the editor there: the same web page in the same helper
//      process as under VST 3, so the host process never loads a browser toolkit.
//   2. A knob turned on the page: the editor's gestures become ui:touch and its
//      values port writes to the host, which hands them to the plug-in's run.
//   3. Automation or a host edit: port_event tells the UI, and the page follows.
//   4. The scope and meter: the page's requests reach the plug-in object directly
//      (instance access), which answers from the DSP's ring and peak.
//   5. The host calls idle on its UI thread: the editor's channel to the helper and
//      its timers are served there.
//   6. cleanup closes the editor and the window.
//
// Every call comes on the host's UI thread.

#include <memory>

#include <lv2/ui/ui.h>

#include "lv2/plug_lv2.h"
#include "lv2/ui_host_link.h"
#include "lv2/x11_child_window.h"

namespace cranzel {

class Lv2EditorUi {
public:
    using HostSide = Lv2UiHostLink::HostSide;

    // [ui] Null when no window could be made inside `parent`.
    static std::unique_ptr<Lv2EditorUi> Open(IPlugLV2& plug, X11ChildWindow::WindowId parent, HostSide host);
    ~Lv2EditorUi();
    Lv2EditorUi(const Lv2EditorUi&) = delete;
    Lv2EditorUi& operator=(const Lv2EditorUi&) = delete;

    // [ui] The widget the host embeds: the child window.
    X11ChildWindow::WindowId Widget() const noexcept { return window_->Id(); }
    // [ui] A port's value changed on the host's side.
    void PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
        link_.PortEvent(port, bufferSize, format, buffer);
    }
    // [ui] The host lends its UI thread: serve the editor's channel and timers.
    void Idle();

private:
    Lv2EditorUi(IPlugLV2& plug, std::unique_ptr<X11ChildWindow> window, HostSide host);

    IPlugLV2& plug_;
    std::unique_ptr<X11ChildWindow> window_;
    Lv2UiHostLink link_;
};

}  // namespace cranzel
