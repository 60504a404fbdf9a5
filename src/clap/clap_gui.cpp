// The editor through the CLAP gui extension: embedded only, in the host's window of
// this platform's API (x11 or win32), whose sizes are physical pixels. The editor's
// logical size at the one editor scale (framework/editor_scale.h) is what the host
// is told: the host's factor once set_scale gave one, else the desktop's. The host
// never resizes the editor by dragging; the page may ask for a new size.
//
//   create -> set_scale -> get_size -> set_parent (the editor opens in the parent)
//   -> show ... hide (the editor closes: a hidden page costs nothing) -> show (it
//   opens again in the same parent) ... destroy (it closes).

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "clap/clap_platform_host.h"
#include "clap/plug_clap.h"
#include "framework/editor_scale.h"

namespace cranzel {

bool IPlugCLAP::GuiIsApiSupported(const char* api, bool isFloating) const noexcept {
    return HasEditor() && !isFloating && api && std::strcmp(api, clap_platform::EditorWindowApi()) == 0;
}

bool IPlugCLAP::GuiCreate(const char* api, bool isFloating) {
    if (!GuiIsApiSupported(api, isFloating) || guiCreated_) return false;
    // Hosts ask for the size before they give the parent: the scale must be known now.
    SetDesktopEditorScale(DesktopScaleFor(nullptr));
    guiCreated_ = true;
    parent_ = nullptr;
    return true;
}

void IPlugCLAP::GuiDestroy() {
    if (!guiCreated_) return;
    GuiHide();
    guiCreated_ = false;
    parent_ = nullptr;
}

bool IPlugCLAP::GuiSetScale(double scale) {
    if (!guiCreated_ || !UsableScale(static_cast<float>(scale))) return false;
    const float before = EditorScale();
    SetEditorScale(static_cast<float>(scale));
    // Open, the host's window and the page follow at once; the page keeps its logical
    // size and is zoomed anew.
    if (EditorScale() != before && editorOpen_) {
        if (host_.gui && host_.gui->request_resize)
            host_.gui->request_resize(host_.host, static_cast<uint32_t>(ScaledLength(EditorWidth(), EditorScale())),
                                      static_cast<uint32_t>(ScaledLength(EditorHeight(), EditorScale())));
        OnEditorWindowResized(EditorWidth(), EditorHeight());
    }
    return true;
}

bool IPlugCLAP::GuiGetSize(uint32_t& width, uint32_t& height) const noexcept {
    if (!guiCreated_) return false;
    width = static_cast<uint32_t>(ScaledLength(EditorWidth(), EditorScale()));
    height = static_cast<uint32_t>(ScaledLength(EditorHeight(), EditorScale()));
    return true;
}

bool IPlugCLAP::GuiCanResize() const noexcept { return HostCanResize(); }

bool IPlugCLAP::GuiGetResizeHints(clap_gui_resize_hints_t& hints) const noexcept {
    hints = clap_gui_resize_hints_t{};
    hints.can_resize_horizontally = HostCanResize();
    hints.can_resize_vertically = HostCanResize();
    return true;
}

bool IPlugCLAP::GuiAdjustSize(uint32_t& width, uint32_t& height) const {
    if (!guiCreated_ || !HostCanResize()) return false;
    // The limits are logical: the host's size is measured at the editor's scale.
    const float scale = EditorScale();
    int logicalWidth = LogicalLength(static_cast<int32_t>(std::min<uint32_t>(width, INT32_MAX)), scale);
    int logicalHeight = LogicalLength(static_cast<int32_t>(std::min<uint32_t>(height, INT32_MAX)), scale);
    ConstrainEditorSize(logicalWidth, logicalHeight);
    width = static_cast<uint32_t>(ScaledLength(logicalWidth, scale));
    height = static_cast<uint32_t>(ScaledLength(logicalHeight, scale));
    return true;
}

bool IPlugCLAP::GuiSetSize(uint32_t width, uint32_t height) {
    if (!guiCreated_) return false;
    uint32_t current[2] = {0, 0};
    GuiGetSize(current[0], current[1]);
    // An editor the host may not resize keeps its size: only that size is accepted.
    if (!HostCanResize()) return width == current[0] && height == current[1];
    uint32_t adjusted[2] = {width, height};
    GuiAdjustSize(adjusted[0], adjusted[1]);
    const float scale = EditorScale();
    OnEditorWindowResized(LogicalLength(static_cast<int32_t>(adjusted[0]), scale),
                          LogicalLength(static_cast<int32_t>(adjusted[1]), scale));
    return true;
}

bool IPlugCLAP::GuiSetParent(const clap_window_t& window) {
    if (!guiCreated_ || !window.api || std::strcmp(window.api, clap_platform::EditorWindowApi()) != 0) return false;
    void* parent = clap_platform::ParentWindowOf(window);
    if (!parent) return false;
    GuiHide();
    parent_ = parent;
    return OpenEditorInParent();
}

bool IPlugCLAP::OpenEditorInParent() {
    if (editorOpen_) return true;
    // The window may sit on a desktop of another scale than the one get_size was
    // answered for: then the host's window must follow the new size.
    const bool rescaled = SetDesktopEditorScale(DesktopScaleFor(parent_));
    OpenEditorWindow(parent_);
    editorOpen_ = true;
    if (rescaled && host_.gui && host_.gui->request_resize)
        host_.gui->request_resize(host_.host, static_cast<uint32_t>(ScaledLength(EditorWidth(), EditorScale())),
                                  static_cast<uint32_t>(ScaledLength(EditorHeight(), EditorScale())));
    return true;
}

bool IPlugCLAP::GuiShow() {
    if (!guiCreated_ || !parent_) return false;
    return OpenEditorInParent();
}

bool IPlugCLAP::GuiHide() {
    if (!guiCreated_) return false;
    if (editorOpen_) {
        editorOpen_ = false;
        CloseEditorWindow();
    }
    return true;
}

}  // namespace cranzel
