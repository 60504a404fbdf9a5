#include "lv2/editor_ui.h"

#include "framework/editor_scale.h"
#include "lv2/idle_run_loop.h"
#include "platform/desktop_scale.h"

namespace cranzel {

std::unique_ptr<Lv2EditorUi> Lv2EditorUi::Open(IPlugLV2& plug, X11ChildWindow::WindowId parent, HostSide host) {
    if (!plug.HasEditor() || !host.write) return nullptr;
    // The widget is the editor's logical size at the editor's scale, the same scale
    // the browser inside is given for its bounds and zoom, so the page fits it.
    plug.SetDesktopEditorScale(platform::DesktopScale(reinterpret_cast<void*>(static_cast<uintptr_t>(parent))));
    const int width = ScaledLength(plug.EditorWidth(), plug.EditorScale());
    const int height = ScaledLength(plug.EditorHeight(), plug.EditorScale());
    std::unique_ptr<X11ChildWindow> window = X11ChildWindow::Create(parent, width, height);
    if (!window) return nullptr;
    std::unique_ptr<Lv2EditorUi> ui(new Lv2EditorUi(plug, std::move(window), host));
    if (host.resize && host.resize->ui_resize) host.resize->ui_resize(host.resize->handle, width, height);
    // The editor's channel and timers run in the module's loop from here on.
    Lv2UiRunLoop();
    plug.SetUiLink(ui.get());
    plug.OpenEditorWindow(reinterpret_cast<void*>(static_cast<uintptr_t>(ui->Widget())));
    return ui;
}

Lv2EditorUi::Lv2EditorUi(IPlugLV2& plug, std::unique_ptr<X11ChildWindow> window, HostSide host)
    : plug_(plug), window_(std::move(window)), host_(host), written_(static_cast<std::size_t>(plug.NParams())) {}

Lv2EditorUi::~Lv2EditorUi() {
    plug_.CloseEditorWindow();
    plug_.SetUiLink(nullptr);
}

void Lv2EditorUi::PortEvent(uint32_t port, uint32_t bufferSize, uint32_t format, const void* buffer) {
    // Control ports only: format 0 carries one float.
    if (format != 0 || bufferSize != sizeof(float) || !buffer) return;
    const float value = *static_cast<const float*>(buffer);
    const int paramIdx = plug_.PortLayout().ParamOfPort(static_cast<int>(port));
    if (paramIdx >= 0) {
        std::optional<float>& written = written_[static_cast<std::size_t>(paramIdx)];
        // The host's echo of the page's own write changes nothing.
        if (written == value) return;
        written.reset();
    }
    plug_.HostChangedPort(static_cast<int>(port), value);
}

void Lv2EditorUi::Idle() {
    window_->DrainEvents();
    Lv2UiRunLoop().Dispatch();
}

void Lv2EditorUi::TouchPort(int port, bool grabbed) {
    if (host_.touch && host_.touch->touch)
        host_.touch->touch(host_.touch->handle, static_cast<uint32_t>(port), grabbed);
}

void Lv2EditorUi::WritePort(int port, float value) {
    const int paramIdx = plug_.PortLayout().ParamOfPort(port);
    if (paramIdx >= 0) written_[static_cast<std::size_t>(paramIdx)] = value;
    host_.write(host_.controller, static_cast<uint32_t>(port), sizeof(float), 0, &value);
}

bool Lv2EditorUi::ResizeEditor(int logicalWidth, int logicalHeight) {
    const int width = ScaledLength(logicalWidth, plug_.EditorScale());
    const int height = ScaledLength(logicalHeight, plug_.EditorScale());
    window_->Resize(width, height);
    if (!host_.resize || !host_.resize->ui_resize) return false;
    host_.resize->ui_resize(host_.resize->handle, width, height);
    return true;
}

}  // namespace cranzel
