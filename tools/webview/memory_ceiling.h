#pragma once
// MemoryCeiling: a web process that grows past kLimitBytes of its own memory (what
// it has resident that is no file and nothing shared: its script heap, its images,
// its buffers) is ended, and its pages come back as after any ended process
// (web_page.h), in a new process of ordinary size.
//
// The limit stands well above what pages need: measured with the editor page and a
// tone playing, a web process holds 42 MB of its own for one editor, 60 MB for
// three and 92 MB for eight; the project's hostile pages (a 60 MB message, a flood of
// the largest messages) take it to 363 MB. A page that keeps allocating - 100 MB at
// a time without a break, as fast as it can, some 1.5 GB a second - is ended within
// a poll or two past the limit, before it takes the machine's memory.
//
// The engine's own memory-pressure settings for web processes (a limit and a kill
// threshold, WebKitMemoryPressureSettings) do not serve here: the web process
// measures itself on the thread the page runs on, so a page that allocates without a
// break is measured only when it stops (with a limit of 1 GB and a poll each second,
// such a page reached 4.6 GB). The helper measures its web processes from outside,
// through /proc, on a timer of its own.
//
// Threads: [ui], the helper's main loop.

#include <cstdint>

#include <glib.h>

namespace cranzel::webview {

class MemoryCeiling {
public:
    static constexpr uint64_t kLimitBytes = uint64_t{1} << 30;
    static constexpr guint kPollMs = 250;

    MemoryCeiling() = default;
    ~MemoryCeiling();
    MemoryCeiling(const MemoryCeiling&) = delete;
    MemoryCeiling& operator=(const MemoryCeiling&) = delete;

    // [ui] Whether the helper's web processes are measured (while pages are shown).
    void Watch(bool watching);

private:
    static gboolean OnPoll(gpointer self);

    guint source_ = 0;
};

}  // namespace cranzel::webview
