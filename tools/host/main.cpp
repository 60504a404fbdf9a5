// cranzel-host: shows a VST 3 plug-in's editor in a window of its own, without a DAW.
//
//   cranzel-host [--no-editor] [--quit-at-end] [--content-scale FACTOR] [BUNDLE]
//
// BUNDLE defaults to Cranzel.vst3 beside this program. The editor opens at once
// unless --no-editor is given. --content-scale makes the host one that scales its
// user interface by FACTOR and tells the editor so (the "scale" command changes it). Commands on standard input drive the host (see
// control_channel.h); it prints "ready window=<id> pid=<pid>" once the window and the
// plug-in are up. It ends on "quit", when the window is closed, or, with
// --quit-at-end, when standard input ends.

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "child_processes.h"
#include "control_channel.h"
#include "editor_session.h"
#include "linux_event_loop.h"
#include "ref_counted.h"

namespace {
using namespace cranzel;
using namespace std::chrono_literals;

struct Options {
    std::filesystem::path bundle;
    bool openEditor = true;
    bool quitAtEnd = false;
    double contentScale = 0.0;  // 0: the host sets no factor
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--no-editor")
            options.openEditor = false;
        else if (argument == "--quit-at-end")
            options.quitAtEnd = true;
        else if (argument == "--content-scale" && i + 1 < argc) {
            const std::string factor = argv[++i];
            const auto parsed = std::from_chars(factor.data(), factor.data() + factor.size(), options.contentScale);
            if (parsed.ec != std::errc() || parsed.ptr != factor.data() + factor.size() ||
                !(options.contentScale > 0.0) || options.contentScale > 16.0)
                return false;
        } else if (!argument.empty() && argument[0] != '-' && options.bundle.empty())
            options.bundle = argument;
        else
            return false;
    }
    if (options.bundle.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        options.bundle = (error ? std::filesystem::path(".") : self.parent_path()) / "Cranzel.vst3";
    }
    return true;
}

// Hands the window's X events to the window whenever the connection has some.
class WindowEvents final : public host::RefCounted<WindowEvents, Steinberg::Linux::IEventHandler> {
public:
    WindowEvents(host::HostWindow& window, platform::EventLoop& loop) : window_(window), loop_(loop) {}
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        window_.ProcessEvents([this] { loop_.Quit(); });
    }

private:
    host::HostWindow& window_;
    platform::EventLoop& loop_;
};

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: cranzel-host [--no-editor] [--quit-at-end] [--content-scale FACTOR] [BUNDLE]\n");
        return 2;
    }
    // A reader of our answers that goes away must not end the host.
    std::signal(SIGPIPE, SIG_IGN);

    platform::EventLoop loop;
    std::string error;
    auto session = host::EditorSession::Create(options.bundle, loop, error);
    if (!session) {
        std::fprintf(stderr, "cranzel-host: %s\n", error.c_str());
        host::ControlChannel::Say("error start " + error);
        return 1;
    }

    if (options.contentScale > 0.0) session->SetContentScale(static_cast<float>(options.contentScale), error);
    auto windowEvents = host::MakeHostObject<WindowEvents>(session->Window(), loop);
    loop.registerEventHandler(windowEvents, session->Window().ConnectionFd());
    {
        host::ControlChannel control(
            STDIN_FILENO, loop, *session, [&loop] { loop.Quit(); }, options.quitAtEnd);
        if (options.openEditor && !session->OpenEditor(error))
            std::fprintf(stderr, "cranzel-host: %s\n", error.c_str());
        host::ControlChannel::Say("ready window=" + std::to_string(session->Window().XWindow()) +
                                  " pid=" + std::to_string(::getpid()));
        loop.Run();
    }

    // The plug-in's browser helper stays a while after its last editor, for the next
    // one; it ends when the module is unloaded, which ends its control connection.
    session->CloseEditor();
    loop.unregisterEventHandler(windowEvents);
    session.reset();
    return 0;
}
