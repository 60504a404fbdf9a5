#pragma once
// HelperNotice: a short text over the editor's area, drawn by the plug-in itself in
// the host's window, for the moments the browser helper cannot: it died, a new one is
// on its way, or none could be started. Without it the area would stay black (the
// helper's window went with the helper) and say nothing.
//
// The notice is an X11 child window of the host's window on a connection of its own
// (XCB, whose errors come back as events: a host that destroys its window meanwhile
// costs an ignored error, never the host's process, as Xlib's default error handler
// would), painted with the server's built-in "fixed" font, and repainted when the
// server asks (the connection's descriptor is the caller's to watch, see Fd and
// OnEvents). Its name is the text, so whatever lists windows reads what it says.
//
// Threads: [ui] - the host's UI thread, as the editor's.

#include <cstdint>
#include <string>

struct xcb_connection_t;

namespace cranzel::platform {

struct NoticeArea {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;  // right == left: the host window's whole area
    int32_t bottom = 0;
};

class HelperNotice {
public:
    // What the notice says while a new helper is on its way, and once none will be.
    static constexpr const char* kRestartingText = "The Cranzel editor's browser stopped. Starting it again...";
    static constexpr const char* kGivenUpText =
        "The Cranzel editor's browser stopped and could not be started again. Close the editor and open it "
        "again to retry. The sound of Cranzel is not affected.";

    HelperNotice() = default;
    ~HelperNotice();
    HelperNotice(const HelperNotice&) = delete;
    HelperNotice& operator=(const HelperNotice&) = delete;

    // [ui] Shows `text` over `area` of the X11 window `parent`, or says `text` from
    // now on when shown already. False when no notice can be shown (no display, the
    // parent is gone).
    bool Show(unsigned long parent, const NoticeArea& area, const std::string& text);
    // [ui] Covers `area` from now on, when shown.
    void Place(const NoticeArea& area);
    // [ui] Removes the notice; nothing when none is shown.
    void Hide();

    // [ui] The connection's descriptor while shown (-1 otherwise): when it is
    // readable, OnEvents.
    int Fd() const;
    // [ui] Takes what the X server sent, and repaints when it asks; false when the
    // connection broke (the display went): the notice is gone then.
    bool OnEvents();

private:
    void Paint();

    xcb_connection_t* connection_ = nullptr;
    uint32_t window_ = 0;
    uint32_t gc_ = 0;
    uint32_t font_ = 0;
    int charWidth_ = 6;
    int ascent_ = 10;
    int lineHeight_ = 13;
    unsigned long parent_ = 0;
    std::string text_;
};

}  // namespace cranzel::platform
