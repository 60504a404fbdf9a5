/*
 * Carries values, gestures and size requests between an open editor and the LV2 host. Editor
 * changes go out through touch, write and resize calls; host values come in through PortEvent to
 * the plug-in. Both directions share written_, one slot per parameter, so a value just sent out is
 * not applied again when it returns.
 */
#include "lv2/ui_host_link.h"

#include <cstdint>

#include "framework/editor_scale.h"
#include "lv2/idle_run_loop.h"
#include "platform/desktop_scale.h"

namespace cranzel {

Lv2UiHostLink::Lv2UiHostLink(IPlugLV2& plug, HostSide host, std::function<void(int, int)> resizeWindow)
    : plug_(plug),
      host_(host),
      resizeWindow_(std::move(resizeWindow)),
      written_(static_cast<std::size_t>(plug.NParams())) {}

void Lv2UiHostLink::PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    // Control ports only: format 0 carries one float.
    if (format != 0 || bufferSize != sizeof(float) || !buffer) return;
    const float value = *static_cast<const float*>(buffer);
    const int paramIdx = plug_.PortLayout().ParamOfPort(static_cast<int>(port));
    if (paramIdx >= 0) {
        // After a write of 0.5, every incoming 0.5 is dropped until 0.7 arrives; that empties the
        // slot, so a later 0.5 counts as the host's own change.
        std::optional<float>& written = written_[static_cast<std::size_t>(paramIdx)];
        // The host's echo of the page's own write changes nothing.
        if (written == value) return;
        written.reset();
    }
    plug_.HostChangedPort(static_cast<int>(port), value);
}

void Lv2UiHostLink::TouchPort(int port, bool grabbed) {
    if (host_.touch && host_.touch->touch)
        host_.touch->touch(host_.touch->handle, static_cast<uint32_t>(port), grabbed);
}

void Lv2UiHostLink::WritePort(int port, float value) {
    const int paramIdx = plug_.PortLayout().ParamOfPort(port);
    // Stored before the host is called, so an echo delivered from inside that call is already
    // recognised.
    if (paramIdx >= 0) written_[static_cast<std::size_t>(paramIdx)] = value;
    host_.write(host_.controller, static_cast<uint32_t>(port), sizeof(float), 0, &value);
}

bool Lv2UiHostLink::ResizeEditor(int logicalWidth, int logicalHeight) {
    const int width = ScaledLength(logicalWidth, plug_.EditorScale());
    const int height = ScaledLength(logicalHeight, plug_.EditorScale());
    // The window follows even when the host offers no resize feature and the result is false.
    if (resizeWindow_) resizeWindow_(width, height);
    if (!host_.resize || !host_.resize->ui_resize) return false;
    host_.resize->ui_resize(host_.resize->handle, width, height);
    return true;
}

std::pair<int, int> Lv2EditorPixelSize(IPlugLV2& plug, void* parent) {
    // Must come first: the sizes below are multiplied by the scale this sets.
    plug.SetDesktopEditorScale(platform::DesktopScale(parent));
    return {ScaledLength(plug.EditorWidth(), plug.EditorScale()),
            ScaledLength(plug.EditorHeight(), plug.EditorScale())};
}

void OpenLv2Editor(IPlugLV2& plug, Lv2UiLink& link, unsigned long window) {
    // Called for its effect: the loop is offered to the platform before the editor can start
    // timers.
    Lv2UiRunLoop();
    plug.SetUiLink(&link);
    plug.OpenEditorWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(window)));
}

void CloseLv2Editor(IPlugLV2& plug) {
    // The link goes last, so whatever closing still sends can reach the host.
    plug.CloseEditorWindow();
    plug.SetUiLink(nullptr);
}

}  // namespace cranzel
