#include "helper_app.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "platform/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;
using nlohmann::json;

namespace {

std::array<int, 4> BoundsOf(const json& message) {
    std::array<int, 4> bounds{};
    const auto it = message.find("bounds");
    if (it == message.end() || !it->is_array() || it->size() != 4) return bounds;
    for (std::size_t i = 0; i < 4; ++i)
        if ((*it)[i].is_number_integer()) bounds[i] = (*it)[i].get<int>();
    return bounds;
}

}  // namespace

HelperApp::HelperApp(int fd)
    : link_(
          fd, [this](const json& message) { OnMessage(message); }, [this] { Quit(false); }),
      window_([this] { Quit(false); }) {}

HelperApp::~HelperApp() { visibility_.reset(); }

void HelperApp::Quit(bool failed) {
    failed_ = failed_ || failed;
    if (quitting_) return;
    quitting_ = true;
    gtk_main_quit();
}

void HelperApp::OnMessage(const json& message) {
    const std::string kind = protocol::StringMember(message, protocol::kKind);
    if (kind == protocol::kConfigure) {
        if (!page_) Configure(message);
        return;
    }
    if (!page_) return;
    if (kind == protocol::kBounds) {
        window_.SetBounds(BoundsOf(message));
        page_->SetZoom(protocol::NumberMember(message, "zoom", 1.0));
    } else if (kind == protocol::kNavigate) {
        page_->Navigate(protocol::StringMember(message, "folder"), protocol::StringMember(message, "uri"));
    } else if (kind == protocol::kHtml) {
        page_->ShowHtml(protocol::StringMember(message, "html"));
    } else if (kind == protocol::kScript) {
        page_->RunScript(protocol::IntegerMember(message, "id"), protocol::StringMember(message, "script"));
    }
}

void HelperApp::Configure(const json& message) {
    PageSettings settings;
    settings.userDataFolder = protocol::StringMember(message, "userDataFolder");
    settings.devTools = protocol::BoolMember(message, "devTools");
    settings.opaque = protocol::BoolMember(message, "opaque", true);
    if (const auto scripts = message.find("scripts"); scripts != message.end() && scripts->is_array())
        for (const json& script : *scripts)
            if (script.is_string()) settings.scripts.push_back(script.get<std::string>());

    const long long parent = protocol::IntegerMember(message, "parent");
    page_ = std::make_unique<WebPage>(settings, link_);
    window_.SetBounds(BoundsOf(message));
    if (parent <= 0 || !window_.Embed(static_cast<Window>(parent), page_->Widget())) {
        Quit(true);  // no window to live in: the plug-in sees the socket close
        return;
    }
    page_->SetZoom(protocol::NumberMember(message, "zoom", 1.0));
    // A page nobody can see is told it is hidden, so it stops drawing and asking.
    GtkWidget* toplevel = gtk_widget_get_toplevel(page_->Widget());
    if (GdkWindow* own = gtk_widget_get_window(toplevel))
        visibility_ = std::make_unique<WindowVisibility>(gdk_x11_window_get_xid(own),
                                                         [this](bool viewable) { page_->SetShown(viewable); });
    link_.Send({{protocol::kKind, protocol::kReady}});
}

}  // namespace cranzel::webview
