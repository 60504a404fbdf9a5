#pragma once
// Lv2ExternalEditorUi: the plug-in's editor as an LV2 external UI, for hosts that
// cannot embed a UI in a window of theirs (external_ui_extension.h).
//
//   1. The host instantiates the UI with the plug-in's handle (instance access) and
//      optionally its external-UI host feature and ui:touch. The UI makes a window
//      of its own, of the editor's size at the desktop's scale, titled with the
//      plug-in's name and the instance's name when the host gives one, and opens
//      the editor there, hidden: the same web page in the same helper process as
//      the embedded UI, the page loading (and drawing nothing) until it is shown.
//   2. show and hide map and withdraw the window, as often as the host likes; a
//      page nobody can see is told so by the helper and stops drawing.
//   3. run, regularly: the window's events, the editor's channel to the helper and
//      its timers are served there.
//   4. Values and gestures travel as in the embedded UI (ui_host_link.h).
//   5. The user closes the window: the window goes, this UI's editor closes (no
//      other instance's), and the host hears of it through ui_closed. A host that
//      shows the UI again after that gets the editor back.
//   6. cleanup closes the editor and the window.
//
// Every call comes on the host's UI thread.

#include <memory>
#include <string>

#include "lv2/external_ui_extension.h"
#include "lv2/plug_lv2.h"
#include "lv2/ui_host_link.h"
#include "lv2/x11_top_level_window.h"

namespace cranzel {

class Lv2ExternalEditorUi {
public:
    struct HostSide {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Touch* touch = nullptr;
        const Lv2ExternalUiHost* external = nullptr;  // may be null: no ui_closed, no name
    };

    // [ui] Null when the plug-in has no editor or no window could be made.
    static std::unique_ptr<Lv2ExternalEditorUi> Open(IPlugLV2& plug, HostSide host);
    ~Lv2ExternalEditorUi();
    Lv2ExternalEditorUi(const Lv2ExternalEditorUi&) = delete;
    Lv2ExternalEditorUi& operator=(const Lv2ExternalEditorUi&) = delete;

    // [ui] The widget the host drives.
    Lv2ExternalUiWidget* Widget() noexcept { return &widget_.calls; }
    // [ui] A port's value changed on the host's side.
    void PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
        link_.PortEvent(port, bufferSize, format, buffer);
    }

    // [any thread] The window's title for the plug-in named `name` and the instance
    // the host calls `instance` (null or empty: none): the plug-in's name, then the
    // instance's unless it already names the plug-in; control characters become
    // spaces, and a name past 200 bytes is cut where a character begins.
    static std::string Title(const std::string& name, const char* instance);

private:
    // The widget's calls first, so that the host's widget pointer is this block's.
    struct WidgetBlock {
        Lv2ExternalUiWidget calls;
        Lv2ExternalEditorUi* ui;
    };

    Lv2ExternalEditorUi(IPlugLV2& plug, std::unique_ptr<X11TopLevelWindow> window, HostSide host);
    static Lv2ExternalEditorUi& Of(Lv2ExternalUiWidget* widget) noexcept;
    static void OnRun(Lv2ExternalUiWidget* widget) noexcept;
    static void OnShow(Lv2ExternalUiWidget* widget) noexcept;
    static void OnHide(Lv2ExternalUiWidget* widget) noexcept;
    void Run();
    void Show();
    void ClosedByUser();

    WidgetBlock widget_;
    IPlugLV2& plug_;
    std::unique_ptr<X11TopLevelWindow> window_;
    HostSide host_;
    Lv2UiHostLink link_;
    bool editorOpen_ = false;
};

}  // namespace cranzel
