/*
 * Carries one editor's page from its first message to its teardown. `link_` hands every message to
 * OnMessage, which lets a configure build the page while there is none and passes the other kinds
 * on only while both page and window exist. Teardown goes through DropPage: from the destructor,
 * at once when the parent window goes, or from an idle callback after HangUp. Once it has run,
 * `window_` is null, so a late configure builds nothing.
 */
#include "editor_view.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "webview/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

namespace {

// Anything but an array of exactly four gives four zeros, and an element that is no integer leaves
// only its own place at zero: [10, 20, "x", 300] becomes {10, 20, 0, 300}.
std::array<int, 4> BoundsOf(const json& message) {
    std::array<int, 4> bounds{};
    const auto it = message.find("bounds");
    if (it == message.end() || !it->is_array() || it->size() != 4) return bounds;
    for (std::size_t i = 0; i < 4; ++i)
        if ((*it)[i].is_number_integer()) bounds[i] = (*it)[i].get<int>();
    return bounds;
}

}  // namespace

EditorView::EditorView(int fd, ContextFor contextFor, EndedHandler onEnded)
    : contextFor_(std::move(contextFor)),
      onEnded_(std::move(onEnded)),
      link_(
          fd, [this](const json& message) { OnMessage(message); },
          [this] {
              // Set before the handler runs, so the end is reported only once.
              if (ended_) return;
              ended_ = true;
              onEnded_(this);
          }),
      window_(std::make_unique<BrowserWindow>([this] { ParentGone(); })) {}

EditorView::~EditorView() {
    // The pending idle callback holds a raw pointer to this object.
    if (dropSource_) g_source_remove(dropSource_);
    DropPage();
}

void EditorView::HangUp() {
    link_.HangUp();
    // Deferred because Configure calls this while it is still working with the page; a second call
    // finds the source set and adds none.
    if (!dropSource_) dropSource_ = g_idle_add(&EditorView::OnDropPage, this);
}

void EditorView::ParentGone() {
    link_.HangUp();
    DropPage();
}

gboolean EditorView::OnDropPage(gpointer self) {
    auto* view = static_cast<EditorView*>(self);
    // Returning G_SOURCE_REMOVE ends the source, so the destructor must not find its id here.
    view->dropSource_ = 0;
    view->DropPage();
    return G_SOURCE_REMOVE;
}

void EditorView::DropPage() {
    // First, because it watches the toplevel's X window and its callback reaches into the page.
    visibility_.reset();
    page_.reset();
    window_.reset();
}

void EditorView::OnMessage(const json& message) {
    const std::string kind = protocol::StringMember(message, protocol::kKind);
    if (kind == protocol::kConfigure) {
        if (!page_ && window_) Configure(message);
        return;
    }
    if (!page_ || !window_) return;
    if (kind == protocol::kBounds) {
        window_->SetBounds(BoundsOf(message));
        page_->SetZoom(protocol::NumberMember(message, "zoom", 1.0));
    } else if (kind == protocol::kNavigate) {
        page_->Navigate(protocol::StringMember(message, "folder"), protocol::StringMember(message, "uri"));
    } else if (kind == protocol::kHtml) {
        page_->ShowHtml(protocol::StringMember(message, "html"));
    } else if (kind == protocol::kScript) {
        page_->RunScript(protocol::IntegerMember(message, "id"), protocol::StringMember(message, "script"));
    }
}

void EditorView::Configure(const json& message) {
    PageSettings settings;
    settings.userDataFolder = protocol::StringMember(message, "userDataFolder");
    settings.devTools = protocol::BoolMember(message, "devTools");
    settings.opaque = protocol::BoolMember(message, "opaque", true);
    if (const auto scripts = message.find("scripts"); scripts != message.end() && scripts->is_array())
        for (const json& script : *scripts)
            if (script.is_string()) settings.scripts.push_back(script.get<std::string>());

    const long long parent = protocol::IntegerMember(message, "parent");
    page_ = std::make_unique<WebPage>(settings, contextFor_(settings.userDataFolder), link_, [this] {
        // `page_` stays null until make_unique returns, so a call during construction does
        // nothing.
        if (window_ && page_) window_->SetContent(page_->Widget());
    });
    window_->SetBounds(BoundsOf(message));
    if (parent <= 0 || !window_->Embed(static_cast<Window>(parent), page_->Widget())) {
        HangUp();  // no window to live in
        return;
    }
    page_->SetZoom(protocol::NumberMember(message, "zoom", 1.0));
    // A page nobody can see is told it is hidden, so it stops drawing and asking.
    GtkWidget* toplevel = gtk_widget_get_toplevel(page_->Widget());
    if (GdkWindow* own = gtk_widget_get_window(toplevel))
        visibility_ = std::make_unique<WindowVisibility>(gdk_x11_window_get_xid(own), [this](bool viewable) {
            if (page_) page_->SetShown(viewable);
        });
    // Sent last: a failed embedding returns above without it.
    link_.Send({{protocol::kKind, protocol::kReady}});
}

}  // namespace cranzel::webview
