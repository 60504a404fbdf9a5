#pragma once
// Lv2UiHostLink: what an open UI of either kind (embedded or in a window of its own)
// does between the host and the plug-in, written once:
//   - the page's gestures become ui:touch and its values port writes to the host;
//   - the host's port events reach the page, except the host's echo of the page's
//     own last write to a port, which would otherwise jump a knob back in the
//     middle of a drag;
//   - the editor's own resize requests go to the UI's window, and to the host when it
//     embeds the UI and offered ui:resize.
// And the sequence that opens and closes the editor in the UI's window, at the
// desktop's scale, with the UI's channel and timers served from the module's loop.
//
// Every call comes on the host's UI thread.

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <lv2/ui/ui.h>

#include "lv2/plug_lv2.h"

namespace cranzel {

class Lv2UiHostLink final : public Lv2UiLink {
public:
    // What the host offered at instantiation; `resize` and `touch` may be null.
    struct HostSide {
        LV2UI_Write_Function write = nullptr;
        LV2UI_Controller controller = nullptr;
        const LV2UI_Resize* resize = nullptr;
        const LV2UI_Touch* touch = nullptr;
    };

    // [ui] `resizeWindow` gives the UI's window a new size in pixels.
    Lv2UiHostLink(IPlugLV2& plug, HostSide host, std::function<void(int width, int height)> resizeWindow);

    // [ui] A port's value changed on the host's side.
    void PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer);

    // Lv2UiLink [ui]
    void TouchPort(int port, bool grabbed) override;
    void WritePort(int port, float value) override;
    bool ResizeEditor(int width, int height) override;

private:
    IPlugLV2& plug_;
    HostSide host_;
    std::function<void(int, int)> resizeWindow_;
    // The value each parameter port was last written with from the page, so the
    // host's echo of it is not sent back to the page in the middle of a drag.
    std::vector<std::optional<float>> written_;
};

// [ui] The editor's size in pixels: its logical size at the desktop's scale for
// content inside `parent` (null: a window of the UI's own), which the plug-in takes
// as the editor's scale (so the browser inside is given the same scale for its
// bounds and zoom, and the page fits the window).
std::pair<int, int> Lv2EditorPixelSize(IPlugLV2& plug, void* parent);

// [ui] Opens the editor in the X11 window `window`, reaching the host through
// `link`; the editor's channel and timers run in the module's loop from here on.
void OpenLv2Editor(IPlugLV2& plug, Lv2UiLink& link, unsigned long window);
// [ui] Closes it while the link can still tell the host (open gestures end).
void CloseLv2Editor(IPlugLV2& plug);

}  // namespace cranzel
