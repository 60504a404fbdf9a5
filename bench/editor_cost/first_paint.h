#pragma once
// When an editor has painted: the host's window is watched from a connection of its
// own, and the page's first frame shows the title lettering in the accent colour.

#include <X11/Xlib.h>

#include <optional>
#include <string>

#include "host_process.h"

namespace cranzel::bench {

class PaintWatch {
public:
    // [any thread] Opens its own connection to `display`; one thread uses it at a time.
    explicit PaintWatch(const std::string& display);
    ~PaintWatch();
    PaintWatch(const PaintWatch&) = delete;
    PaintWatch& operator=(const PaintWatch&) = delete;

    bool Valid() const { return display_ != nullptr; }

    // [any thread] Whether the page shows in `window` (one of the host's windows) now.
    bool Painted(Window window);

    // [any thread] Sends `command` (one that opens an editor) and returns the milliseconds from it
    // (the host's attached() runs at once) to the first painted frame in `window`, or
    // nothing when it never painted.
    std::optional<double> TimeOpening(test::HostProcess& host, const std::string& command, Window window);

private:
    Display* display_;
};

}  // namespace cranzel::bench
