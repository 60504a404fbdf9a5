#pragma once
// ControlChannel: the host's command line, read from standard input on the UI run
// loop, one command per line; every answer is one or more lines on standard output,
// the last of them "ok <command> ..." or "error <command> <reason>". A host with
// several instances takes "@<n> <command>" for its n-th instance (from 1); a command
// without "@" goes to the first.
//
//   open               create the editor view and attach it to the window
//   close              remove and release the view
//   drop               destroy the host's window with the editor still in it, then
//                      close the editor (as hosts closing a session do); the
//                      instance has no window from then on
//   set <id> <value>   setParamNormalized(id, value)
//   get <id>           "value <id> <normalized>"
//   events             the component handler's record, one "event ..." line each:
//                      "event begin <id>", "event perform <id> <value>",
//                      "event end <id>", "event restart <flags>", ...
//   clear              forgets the record
//   scale <factor>     the host's content scale factor: given to the open view at
//                      once (it resizes the window through the frame) and to every
//                      view opened later before its size is asked
//   size               "size <width> <height>": the host window's size now
//   process <blocks>   runs blocks of a test tone through the effect
//   tone on|off        processes the test tone continuously at the pace of real time
//   unmap, map         hides and shows the host's window; the editor stays attached
//   children           "child <pid> <name> <state>" for each child process of the host
//   support            "support timers <n> fds <n>": what a CLAP plug-in registered with
//                      the host's timer and descriptor support (--format clap only)
//   ping               "ok ping" (the host is alive and answering)
//   quit               closes every editor and ends the host
//
// Numbers are written with "." whatever the locale; values with 17 significant digits.

#include <functional>
#include <string>
#include <vector>

#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/gui/iplugview.h"

#include "linux_event_loop.h"

namespace cranzel::host {

class HostedSession;

class ControlChannel {
public:
    // [ui] Reads `fd` through `loop` and drives `sessions` (the host's instances in
    // order; they outlive the channel); `onQuit` runs for "quit" and when the input
    // ends with `quitAtEnd` set.
    ControlChannel(int fd, platform::EventLoop& loop, std::vector<HostedSession*> sessions,
                   std::function<void()> onQuit, bool quitAtEnd);
    ~ControlChannel();
    ControlChannel(const ControlChannel&) = delete;
    ControlChannel& operator=(const ControlChannel&) = delete;

    // [ui] Writes one line to standard output at once.
    static void Say(const std::string& line);

private:
    class Reader;

    void OnReadable();
    void Execute(const std::string& line);
    void Execute(HostedSession& session, const std::string& command, const std::vector<std::string>& arguments);
    void Stop();

    int fd_;
    platform::EventLoop& loop_;
    std::vector<HostedSession*> sessions_;
    std::function<void()> onQuit_;
    bool quitAtEnd_;
    std::string pending_;
    Steinberg::IPtr<Reader> reader_;
};

}  // namespace cranzel::host
