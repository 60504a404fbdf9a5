#include "helper_app.h"

#include <algorithm>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/pidfd.h>
#include <unistd.h>

namespace cranzel::webview {

HelperApp::HelperApp(int controlFd, pid_t host, std::chrono::milliseconds linger)
    : linger_(linger),
      control_(
          controlFd, [this](int fd) { AddEditor(fd); }, [this] { Quit(false); }) {
    hostFd_ = ::pidfd_open(host, 0);
    // The host that started us is gone already, or is not the process that did.
    if (hostFd_ < 0 || getppid() != host) {
        Quit(true);
        return;
    }
    hostSource_ = g_unix_fd_add(hostFd_, G_IO_IN, &HelperApp::OnHostEnded, this);
    RestartLingerIfIdle();  // the first editor is on its way; should it never come, go
}

HelperApp::~HelperApp() {
    if (lingerSource_) g_source_remove(lingerSource_);
    if (retireSource_) g_source_remove(retireSource_);
    if (hostSource_) g_source_remove(hostSource_);
    if (hostFd_ >= 0) ::close(hostFd_);
    retired_.clear();
    views_.clear();
}

void HelperApp::Quit(bool failed) {
    failed_ = failed_ || failed;
    if (quitting_) return;
    quitting_ = true;
    if (gtk_main_level() > 0) gtk_main_quit();
}

gboolean HelperApp::OnHostEnded(gint, GIOCondition, gpointer self) {
    auto* app = static_cast<HelperApp*>(self);
    app->hostSource_ = 0;
    app->Quit(false);
    return G_SOURCE_REMOVE;
}

BrowserContext& HelperApp::ContextFor(const std::string& userDataFolder) {
    std::unique_ptr<BrowserContext>& context = contexts_[userDataFolder];
    if (!context) context = std::make_unique<BrowserContext>(userDataFolder);
    return *context;
}

void HelperApp::AddEditor(int fd) {
    if (lingerSource_) {
        g_source_remove(lingerSource_);
        lingerSource_ = 0;
    }
    if (quitting_) {
        ::close(fd);
        return;
    }
    views_.push_back(std::make_unique<EditorView>(
        fd, [this](const std::string& folder) -> BrowserContext& { return ContextFor(folder); },
        [this](EditorView* ended) { EditorEnded(ended); }));
}

void HelperApp::EditorEnded(EditorView* view) {
    // Called from inside the view: it is destroyed from the loop, after it returned.
    const auto found = std::find_if(views_.begin(), views_.end(),
                                    [&](const std::unique_ptr<EditorView>& v) { return v.get() == view; });
    if (found == views_.end()) return;
    retired_.push_back(std::move(*found));
    views_.erase(found);
    if (!retireSource_) retireSource_ = g_idle_add(&HelperApp::OnRetire, this);
    RestartLingerIfIdle();
}

gboolean HelperApp::OnRetire(gpointer self) {
    auto* app = static_cast<HelperApp*>(self);
    app->retireSource_ = 0;
    app->retired_.clear();
    return G_SOURCE_REMOVE;
}

void HelperApp::RestartLingerIfIdle() {
    if (!views_.empty() || quitting_) return;
    if (lingerSource_) g_source_remove(lingerSource_);
    lingerSource_ = g_timeout_add(static_cast<guint>(linger_.count()), &HelperApp::OnLingerOver, this);
}

gboolean HelperApp::OnLingerOver(gpointer self) {
    auto* app = static_cast<HelperApp*>(self);
    // An editor handed over just now is served (taking it stops this wait), and the
    // helper waits anew should it end.
    if (app->control_.HasPending()) return G_SOURCE_CONTINUE;
    app->lingerSource_ = 0;
    app->Quit(false);
    return G_SOURCE_REMOVE;
}

}  // namespace cranzel::webview
