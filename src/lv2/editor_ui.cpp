/*
 * Binds a child window, the host link and the plug-in's editor to one object: Open creates the
 * window before the editor that lives in it, Idle serves both, and destruction closes the editor.
 */
#include "lv2/editor_ui.h"

#include <cstdint>

#include "lv2/idle_run_loop.h"

namespace cranzel {

std::unique_ptr<Lv2EditorUi> Lv2EditorUi::Open(IPlugLV2& plug, X11ChildWindow::WindowId parent, HostSide host) {
    if (!plug.HasEditor() || !host.write) return nullptr;
    const auto [width, height] = Lv2EditorPixelSize(plug, reinterpret_cast<void*>(static_cast<uintptr_t>(parent)));
    std::unique_ptr<X11ChildWindow> window = X11ChildWindow::Create(parent, width, height);
    if (!window) return nullptr;
    std::unique_ptr<Lv2EditorUi> ui(new Lv2EditorUi(plug, std::move(window), host));
    if (host.resize && host.resize->ui_resize) host.resize->ui_resize(host.resize->handle, width, height);
    OpenLv2Editor(plug, ui->link_, ui->Widget());
    return ui;
}

// The callback may keep `this` because the object is heap-allocated and cannot be copied.
Lv2EditorUi::Lv2EditorUi(IPlugLV2& plug, std::unique_ptr<X11ChildWindow> window, HostSide host)
    : plug_(plug),
      window_(std::move(window)),
      link_(plug, host, [this](int width, int height) { window_->Resize(width, height); }) {}

// The body runs before members are destroyed, so window and link still exist while the editor
// closes.
Lv2EditorUi::~Lv2EditorUi() { CloseLv2Editor(plug_); }

void Lv2EditorUi::Idle() {
    window_->DrainEvents();
    Lv2UiRunLoop().Dispatch();
}

}  // namespace cranzel
