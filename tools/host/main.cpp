// cranzel-host: shows a VST 3 (or CLAP) plug-in's editor in a window of its own, without a DAW.
//
//   cranzel-host [--format vst3|clap] [--no-editor] [--quit-at-end] [--content-scale FACTOR]
//                [--instances N] [BUNDLE]
//
// BUNDLE defaults to Cranzel.vst3 beside this program; with --format clap it is a CLAP
// module, by default Cranzel/Cranzel.clap beside this program, hosted with the run loop
// as its timer and descriptor support. --instances makes N instances
// of the effect from the one loaded module, each with a window of its own, as a DAW
// runs every instance in one process (default 1, at most 16). The editors open at
// once unless --no-editor is given. --content-scale makes the host one that scales
// its user interface by FACTOR and tells the editors so (the "scale" command changes
// it). Commands on standard input drive the host (see control_channel.h); it prints
// "ready window=<id> pid=<pid> windows=<id>,<id>,..." (the first window, then every
// instance's in order) once the windows and the plug-ins are up. It ends on "quit",
// when one of its windows is closed, or, with --quit-at-end, when standard input ends.

#include <unistd.h>

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "child_processes.h"
#include "clap_module.h"
#include "clap_session.h"
#include "control_channel.h"
#include "editor_session.h"
#include "linux_event_loop.h"
#include "ref_counted.h"
#include "vst3_module.h"

namespace {
using namespace cranzel;
using namespace std::chrono_literals;

struct Options {
    bool clap = false;
    std::filesystem::path bundle;
    bool openEditor = true;
    bool quitAtEnd = false;
    double contentScale = 0.0;  // 0: the host sets no factor
    int instances = 1;
};

constexpr int kMostInstances = 16;

// The whole of `text` as a number of the type of `value`.
template <typename Number>
bool ParseNumber(const std::string& text, Number& value) {
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    return parsed.ec == std::errc() && parsed.ptr == text.data() + text.size();
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--format" && i + 1 < argc) {
            const std::string format = argv[++i];
            if (format != "vst3" && format != "clap") return false;
            options.clap = format == "clap";
        } else if (argument == "--no-editor")
            options.openEditor = false;
        else if (argument == "--quit-at-end")
            options.quitAtEnd = true;
        else if (argument == "--content-scale" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], options.contentScale) || !(options.contentScale > 0.0) ||
                options.contentScale > 16.0)
                return false;
        } else if (argument == "--instances" && i + 1 < argc) {
            if (!ParseNumber(argv[++i], options.instances) || options.instances < 1 ||
                options.instances > kMostInstances)
                return false;
        } else if (!argument.empty() && argument[0] != '-' && options.bundle.empty())
            options.bundle = argument;
        else
            return false;
    }
    if (options.bundle.empty()) {
        std::error_code error;
        const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
        options.bundle = (error ? std::filesystem::path(".") : self.parent_path()) /
                         (options.clap ? std::filesystem::path("Cranzel") / "Cranzel.clap" : "Cranzel.vst3");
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
        std::fprintf(stderr,
                     "usage: cranzel-host [--format vst3|clap] [--no-editor] [--quit-at-end] [--content-scale FACTOR] "
                     "[--instances N] [BUNDLE]\n");
        return 2;
    }
    // A reader of our answers that goes away must not end the host.
    std::signal(SIGPIPE, SIG_IGN);

    const auto fail = [](const std::string& error) {
        std::fprintf(stderr, "cranzel-host: %s\n", error.c_str());
        host::ControlChannel::Say("error start " + error);
        return 1;
    };
    platform::EventLoop loop;
    std::string error;
    // One module for every instance, as a host loads it once.
    std::unique_ptr<host::Vst3Module> vst3Module;
    std::unique_ptr<host::ClapModule> clapModule;
    if (options.clap)
        clapModule = host::ClapModule::Load(options.bundle, error);
    else
        vst3Module = host::Vst3Module::Load(options.bundle, error);
    if (!vst3Module && !clapModule) return fail(error);
    std::vector<std::unique_ptr<host::HostedSession>> sessions;
    std::vector<host::HostedSession*> instances;
    std::vector<Steinberg::IPtr<WindowEvents>> windowEvents;
    for (int i = 0; i < options.instances; ++i) {
        const std::string title = options.instances == 1 ? "cranzel-host" : "cranzel-host " + std::to_string(i + 1);
        std::unique_ptr<host::HostedSession> session;
        if (clapModule)
            session = host::ClapSession::Create(*clapModule, loop, i, title, error);
        else
            session = host::EditorSession::Create(*vst3Module, loop, i, title, error);
        if (!session) return fail(error);
        if (options.contentScale > 0.0) session->SetContentScale(static_cast<float>(options.contentScale), error);
        windowEvents.push_back(host::MakeHostObject<WindowEvents>(session->Window(), loop));
        loop.registerEventHandler(windowEvents.back(), session->Window().ConnectionFd());
        instances.push_back(session.get());
        sessions.push_back(std::move(session));
    }
    {
        host::ControlChannel control(
            STDIN_FILENO, loop, instances, [&loop] { loop.Quit(); }, options.quitAtEnd);
        std::string windows;
        for (host::HostedSession* session : instances) {
            if (options.openEditor && !session->OpenEditor(error))
                std::fprintf(stderr, "cranzel-host: %s\n", error.c_str());
            windows += (windows.empty() ? "" : ",") + std::to_string(session->Window().XWindow());
        }
        host::ControlChannel::Say("ready window=" + std::to_string(instances.front()->Window().XWindow()) +
                                  " pid=" + std::to_string(::getpid()) + " windows=" + windows);
        loop.Run();
    }

    // The plug-in's browser helper stays a while after its last editor, for the next
    // one; it ends when the module is unloaded, which ends its control connection.
    for (host::HostedSession* session : instances) session->CloseEditor();
    for (const auto& events : windowEvents) loop.unregisterEventHandler(events);
    sessions.clear();
    return 0;
}
