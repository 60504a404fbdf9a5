/*
 * Runs the editor in a top-level window that the host drives through three C callbacks. Each
 * callback recovers its object from the widget pointer and swallows standard exceptions, which
 * would otherwise end the process at the noexcept boundary. The editorOpen_ flag follows the
 * editor through closing by the user, showing again and destruction, so an editor already closed
 * is not closed twice.
 */
#include "lv2/external_editor_ui.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <type_traits>

#include "lv2/idle_run_loop.h"

namespace cranzel {
namespace {

constexpr std::size_t kMostInstanceNameBytes = 200;

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF, which bytes above 0x7F could become.
bool ContainsIgnoringCase(const std::string& text, const std::string& part) {
    const auto lower = [](unsigned char c) { return static_cast<char>(std::tolower(c)); };
    std::string a(text.size(), '\0'), b(part.size(), '\0');
    std::transform(text.begin(), text.end(), a.begin(), lower);
    std::transform(part.begin(), part.end(), b.begin(), lower);
    return a.find(b) != std::string::npos;
}

}  // namespace

std::string Lv2ExternalEditorUi::Title(const std::string& name, const char* instance) {
    std::string shown = instance ? instance : "";
    if (shown.size() > kMostInstanceNameBytes) {
        // With a two-byte character at bytes 199 and 200, shown[200] is a continuation byte, so
        // cut drops to 199 and the whole character goes.
        std::size_t cut = kMostInstanceNameBytes;
        // Not inside a UTF-8 sequence: back to the byte that begins a character.
        while (cut > 0 && (static_cast<unsigned char>(shown[cut]) & 0xC0) == 0x80) --cut;
        shown.resize(cut);
    }
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    // Also true for an empty string, and for a name made only of control characters, now spaces.
    if (shown.find_first_not_of(' ') == std::string::npos) return name;
    // For the name "Cranzel", the instance "cranzel 2" is shown as it is, while "Bass" gives
    // "Cranzel - Bass".
    if (ContainsIgnoringCase(shown, name)) return shown;
    return name + " - " + shown;
}

std::unique_ptr<Lv2ExternalEditorUi> Lv2ExternalEditorUi::Open(IPlugLV2& plug, HostSide host) {
    if (!plug.HasEditor() || !host.write) return nullptr;
    const auto [width, height] = Lv2EditorPixelSize(plug, nullptr);
    const char* instance = host.external ? host.external->plugin_human_id : nullptr;
    std::unique_ptr<X11TopLevelWindow> window =
        X11TopLevelWindow::Create(Title(plug.EffectName(), instance), width, height);
    if (!window) return nullptr;
    std::unique_ptr<Lv2ExternalEditorUi> ui(new Lv2ExternalEditorUi(plug, std::move(window), host));
    OpenLv2Editor(plug, ui->link_, ui->window_->Id());
    // Set only once the editor has opened: if opening throws, the destructor skips the close.
    ui->editorOpen_ = true;
    return ui;
}

Lv2ExternalEditorUi::Lv2ExternalEditorUi(IPlugLV2& plug, std::unique_ptr<X11TopLevelWindow> window, HostSide host)
    : widget_{{&Lv2ExternalEditorUi::OnRun, &Lv2ExternalEditorUi::OnShow, &Lv2ExternalEditorUi::OnHide}, this},
      plug_(plug),
      window_(std::move(window)),
      host_(host),
      link_(plug, {host.write, host.controller, nullptr, host.touch},
            [this](int width, int height) { window_->Resize(width, height); }) {
    // Standard layout gives the block and its first member the same address, which the cast in Of
    // relies on.
    static_assert(std::is_standard_layout_v<WidgetBlock>, "the host's widget pointer is the block's");
}

Lv2ExternalEditorUi::~Lv2ExternalEditorUi() {
    if (editorOpen_) CloseLv2Editor(plug_);
}

Lv2ExternalEditorUi& Lv2ExternalEditorUi::Of(Lv2ExternalUiWidget* widget) noexcept {
    return *reinterpret_cast<WidgetBlock*>(widget)->ui;
}

void Lv2ExternalEditorUi::OnRun(Lv2ExternalUiWidget* widget) noexcept {
    try {
        Of(widget).Run();
    } catch (const std::exception&) {}
}

void Lv2ExternalEditorUi::OnShow(Lv2ExternalUiWidget* widget) noexcept {
    try {
        Of(widget).Show();
    } catch (const std::exception&) {}
}

void Lv2ExternalEditorUi::OnHide(Lv2ExternalUiWidget* widget) noexcept {
    try {
        Of(widget).window_->Hide();
    } catch (const std::exception&) {}
}

void Lv2ExternalEditorUi::Run() {
    if (window_->DrainEvents()) ClosedByUser();
    Lv2UiRunLoop().Dispatch();
}

void Lv2ExternalEditorUi::Show() {
    // After the user closed the window the UI is spent; a host that shows it anyway
    // gets the editor back rather than an empty window.
    if (!editorOpen_) {
        OpenLv2Editor(plug_, link_, window_->Id());
        editorOpen_ = true;
    }
    window_->Show();
}

void Lv2ExternalEditorUi::ClosedByUser() {
    window_->Hide();
    if (editorOpen_) {
        CloseLv2Editor(plug_);
        editorOpen_ = false;
    }
    // Called last, when the flag is already false, so a later Show reopens the editor.
    if (host_.external && host_.external->ui_closed) host_.external->ui_closed(host_.controller);
}

}  // namespace cranzel
