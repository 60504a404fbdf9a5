/*
 * Turns bytes from a descriptor into commands on plug-in sessions and prints the answers. The run
 * loop calls the Reader, which forwards to OnReadable; that collects bytes in pending_ and cuts
 * them at newlines. Execute(line) then picks the session and splits the words, and the second
 * Execute runs the command and answers through Say. All of it happens inside the loop's callback,
 * so a long command holds the loop until it is done. Stop ends the channel, and a null reader_
 * marks it as ended.
 */
#include "control_channel.h"

#include <unistd.h>

#include <charconv>
#include <optional>
#include <cstdio>
#include <sstream>
#include <vector>

#include "child_processes.h"
#include "hosted_session.h"
#include "ref_counted.h"

namespace cranzel::host {
namespace {

// Seventeen significant digits let every finite double read back as the same value, so 0.1 prints
// as 0.10000000000000001. The longest result has about 24 characters, well within the buffer.
// to_chars writes no terminating zero, hence the string is built from the two pointers.
std::string Number(double value) {
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, result.ptr);
}

// The whole text must be consumed: "0.5x" stops at the "x" and is refused. from_chars also takes
// "nan" and "inf", so a caller with a range has to exclude them itself.
bool ParseNumber(const std::string& text, double& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// Refuses trailing characters ("1.5" stops at the point) and values too large for long long; an
// unparsable or overflowing text leaves `value` as it was. Negative numbers pass, so callers check
// the range.
bool ParseInteger(const std::string& text, long long& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

std::string EventLine(const HandlerEvent& event) {
    using Kind = HandlerEvent::Kind;
    switch (event.kind) {
        case Kind::kBeginEdit: return "event begin " + std::to_string(event.id);
        case Kind::kPerformEdit: return "event perform " + std::to_string(event.id) + " " + Number(event.value);
        case Kind::kEndEdit: return "event end " + std::to_string(event.id);
        case Kind::kRestart: return "event restart " + Number(event.value);
        case Kind::kDirty: return "event dirty " + Number(event.value);
        case Kind::kRequestOpenEditor: return "event open-editor";
        case Kind::kStartGroupEdit: return "event start-group";
        case Kind::kFinishGroupEdit: return "event finish-group";
    }
    return "event unknown";
}

}  // namespace

// The loop needs a reference-counted handler, which the channel itself is not. The back pointer is
// not owning; once Detach has cleared it, a late readiness call does nothing instead of reaching a
// channel that may be gone.
class ControlChannel::Reader final : public RefCounted<Reader, Steinberg::Linux::IEventHandler> {
public:
    explicit Reader(ControlChannel* channel) : channel_(channel) {}
    void Detach() { channel_ = nullptr; }
    void PLUGIN_API onFDIsSet(Steinberg::Linux::FileDescriptor) override {
        if (channel_) channel_->OnReadable();
    }

private:
    ControlChannel* channel_;
};

ControlChannel::ControlChannel(int fd, platform::EventLoop& loop, std::vector<HostedSession*> sessions,
                               std::function<void()> onQuit, bool quitAtEnd)
    : fd_(fd), loop_(loop), sessions_(std::move(sessions)), onQuit_(std::move(onQuit)), quitAtEnd_(quitAtEnd) {
    reader_ = MakeHostObject<Reader>(this);
    loop_.registerEventHandler(reader_, fd_);
}

ControlChannel::~ControlChannel() { Stop(); }

void ControlChannel::Stop() {
    // Makes a second call harmless: "quit" or the end of input stops the channel first, and the
    // destructor calls Stop again.
    if (!reader_) return;
    reader_->Detach();
    loop_.unregisterEventHandler(reader_);
    // Stop can run inside this reader's own onFDIsSet, and this may drop the last reference to it.
    // onFDIsSet must therefore touch no member after OnReadable returns.
    reader_ = nullptr;
}

void ControlChannel::Say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    // Standard output is fully buffered when it is a pipe; without the flush a program waiting for
    // the "ok" line could wait forever.
    std::fflush(stdout);
}

void ControlChannel::OnReadable() {
    // One read per readiness: it returns what is there without waiting for more.
    char buffer[4096];
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    // Zero is the end of the input and a negative count a failed read; both end the channel, since
    // nothing more can be expected from the descriptor.
    if (count <= 0) {
        Stop();
        if (quitAtEnd_ && onQuit_) onQuit_();
        return;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
    // A read may hold several lines or part of one. After "ping\nsi" the ping runs and "si" stays
    // in pending_ until a later read brings "ze\n". Each line is removed before it runs.
    for (auto newline = pending_.find('\n'); newline != std::string::npos; newline = pending_.find('\n')) {
        std::string line = pending_.substr(0, newline);
        pending_.erase(0, newline + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) Execute(line);
        // After "quit", lines that arrived in the same read are not run. As reader_ is read here
        // after the command, onQuit_ must not destroy the channel.
        if (!reader_) return;  // the command ended the channel
    }
}

void ControlChannel::Execute(const std::string& line) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    // Without "@" the number stays 1 and the range check below is skipped, so sessions_ must hold
    // at least one session.
    long long instance = 1;
    if (command.starts_with('@')) {
        const bool valid = ParseInteger(command.substr(1), instance);
        // For "@2 size" the number is 2 and the next word, "size", becomes the command. It is read
        // before the number is judged so that the error line can name it. Clearing first matters
        // for a lone "@2", which would otherwise remain as the command.
        command.clear();
        words >> command;
        if (!valid || instance < 1 || instance > static_cast<long long>(sessions_.size()))
            return Say("error " + command + " no such instance (1 to " + std::to_string(sessions_.size()) + ")");
    }
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    // Instances count from 1, the vector from 0: "@2" takes sessions_[1].
    Execute(*sessions_[static_cast<std::size_t>(instance - 1)], command, arguments);
}

void ControlChannel::Execute(HostedSession& session, const std::string& command,
                             const std::vector<std::string>& arguments) {
    const auto fail = [&](const std::string& reason) { Say("error " + command + " " + reason); };

    if (command == "open") {
        std::string error;
        if (session.OpenEditor(error))
            Say("ok open");
        else
            fail(error);
    } else if (command == "close") {
        session.CloseEditor();
        Say("ok close");
    } else if (command == "drop") {
        session.DropWindow();
        Say("ok drop");
    } else if (command == "set" || command == "get") {
        long long id = 0;
        double value = 0.0;
        // "set" needs an id and a value, "get" only the id. The count is tested first in the
        // condition below, so the arguments are indexed only when they exist.
        const std::size_t wanted = command == "set" ? 2 : 1;
        if (arguments.size() != wanted || !ParseInteger(arguments[0], id) || id < 0 ||
            (wanted == 2 && !ParseNumber(arguments[1], value)))
            return fail(command == "set" ? "usage: set <id> <normalized>" : "usage: get <id>");
        const auto paramId = static_cast<uint32_t>(id);
        if (command == "get") {
            Say("value " + arguments[0] + " " + Number(session.Parameter(paramId)));
            Say("ok get");
        } else if (session.SetParameter(paramId, value)) {
            Say("ok set");
        } else {
            fail("the plug-in refused the value");
        }
    } else if (command == "scale") {
        double factor = 0.0;
        // Written as !(factor > 0.0) because every comparison with NaN is false: "nan" is refused
        // here, where factor <= 0.0 would let it through. Infinity fails the upper limit.
        if (arguments.size() != 1 || !ParseNumber(arguments[0], factor) || !(factor > 0.0) || factor > 16.0)
            return fail("usage: scale <factor above 0, at most 16>");
        std::string error;
        if (session.SetContentScale(static_cast<float>(factor), error))
            Say("ok scale");
        else
            fail(error);
    } else if (command == "size") {
        Say("size " + std::to_string(session.WindowWidth()) + " " + std::to_string(session.WindowHeight()));
        Say("ok size");
    } else if (command == "events") {
        const auto events = session.Events();
        for (const HandlerEvent& event : events) Say(EventLine(event));
        Say("ok events " + std::to_string(events.size()));
    } else if (command == "clear") {
        session.ClearEvents();
        Say("ok clear");
    } else if (command == "process") {
        long long blocks = 0;
        // The upper limit keeps the cast to int exact and bounds how long the loop is held: 100000
        // blocks of 512 frames at 48000 Hz are about 1067 seconds of audio.
        if (arguments.size() != 1 || !ParseInteger(arguments[0], blocks) || blocks < 0 || blocks > 100000)
            return fail("usage: process <blocks>");
        if (session.Process(static_cast<int>(blocks)))
            Say("ok process");
        else
            fail("the plug-in did not process");
    } else if (command == "tone") {
        if (arguments.size() != 1 || (arguments[0] != "on" && arguments[0] != "off")) return fail("usage: tone on|off");
        if (arguments[0] == "on")
            session.StartTone();
        else
            session.StopTone();
        Say("ok tone");
    } else if (command == "unmap" || command == "map") {
        session.Window().SetMapped(command == "map");
        Say("ok " + command);
    } else if (command == "children") {
        const auto children = ChildProcessesOf(::getpid());
        for (const ChildProcess& child : children)
            Say("child " + std::to_string(child.pid) + " " + child.name + " " + std::string(1, child.state));
        Say("ok children " + std::to_string(children.size()));
    } else if (command == "support") {
        const std::optional<std::string> support = session.HostSupport();
        // The base class answers nullopt, so a session that does not override HostSupport ends up
        // here.
        if (!support) return fail("this host offers no main-thread support");
        Say("support " + *support);
        Say("ok support");
    } else if (command == "ping") {
        Say("ok ping");
    } else if (command == "quit") {
        // Stopping first clears reader_, which makes OnReadable leave its loop. The answer is
        // written before onQuit_ so that it is out before the host begins to shut down.
        Stop();
        Say("ok quit");
        if (onQuit_) onQuit_();
    } else {
        fail("unknown command");
    }
}

}  // namespace cranzel::host
