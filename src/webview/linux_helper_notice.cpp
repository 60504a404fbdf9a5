/*
 * Draws a centred, word-wrapped text in a child window of another process's or toolkit's X11
 * window, over a private XCB connection. Show opens the connection, picks a font, creates the
 * window and maps it; the first drawing comes later, when the server's Expose event reaches
 * OnEvents, so the caller has to watch Fd. A further Show for the same parent, or a Place,
 * repaints at once. An open connection is what marks the notice as shown, and Hide returns
 * everything to the closed state, also after a half-finished Show.
 */
#include "webview/linux_helper_notice.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include <xcb/xcb.h>

namespace cranzel::platform {

namespace {

// The editor page's fallback colours: light text on a dark ground.
constexpr uint32_t kGround = 0x222222;
constexpr uint32_t kInk = 0xeeeeee;
constexpr int kMargin = 16;
// The largest text a single request draws.
constexpr std::size_t kMostPerRequest = 255;
// A size that reads well where the server has it, else the font every server has.
constexpr const char* kFonts[] = {"-misc-fixed-medium-r-normal--20-*-*-*-*-*-iso8859-1", "fixed"};

// The pixel value of `rgb` in a window of `depth` (true colour at the depths hosts
// use; 32 bits carry an opaque alpha, so a compositor does not see through it).
uint32_t PixelOf(uint32_t rgb, uint8_t depth) {
    // At 16 bits the channels shrink to 5, 6 and 5 bits: 0x222222 gives 0x2000 | 0x0100 | 0x0004 =
    // 0x2104. Other depths get no real colour, just 0 for the ground and 1 for anything else, so
    // the two still differ.
    switch (depth) {
        case 32: return 0xff000000u | rgb;
        case 24: return rgb;
        case 16: return ((rgb >> 8) & 0xf800u) | ((rgb >> 5) & 0x07e0u) | ((rgb >> 3) & 0x001fu);
        default: return rgb == kGround ? 0u : 1u;
    }
}

struct Rect {
    int16_t x = 0;
    int16_t y = 0;
    uint16_t width = 1;
    uint16_t height = 1;
};

// Turns the area into what the X protocol can carry: signed 16-bit positions and unsigned 16-bit
// sizes of at least 1, since a window of size 0 is a protocol error. An area without width or
// height means the whole parent, so left 10, top 10, right 10, bottom 50 covers all of it from 0,
// 0.
Rect RectOf(const NoticeArea& area, uint16_t parentWidth, uint16_t parentHeight) {
    if (area.right <= area.left || area.bottom <= area.top)
        return {0, 0, std::max<uint16_t>(parentWidth, 1), std::max<uint16_t>(parentHeight, 1)};
    auto clamp16 = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767)); };
    auto size16 = [](int32_t v) { return static_cast<uint16_t>(std::clamp<int32_t>(v, 1, 65535)); };
    return {clamp16(area.left), clamp16(area.top), size16(area.right - area.left), size16(area.bottom - area.top)};
}

// `text` broken at spaces into lines of at most `width` characters (a longer word is cut).
std::vector<std::string> Lines(std::string_view text, std::size_t width) {
    // `width` must be at least 1, or the cutting loop below would never shorten the word. With
    // width 4, "ab cdefgh ij" becomes "ab", "cdef", "gh", "ij": the long word first pushes out the
    // line begun, and its rest "gh" starts a new one, which "ij" no longer fits (2 + 1 + 2 > 4).
    std::vector<std::string> lines;
    std::string line;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::exchange(line, {}));
            lines.emplace_back(word.substr(0, width));
            word.remove_prefix(width);
        }
        // Two spaces in a row, or a word cut without remainder, leave an empty word; without this
        // it would add a stray space to the line.
        if (word.empty()) continue;
        if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::exchange(line, {}));
        line += (line.empty() ? "" : " ") + std::string(word);
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace

HelperNotice::~HelperNotice() { Hide(); }

bool HelperNotice::Show(unsigned long parent, const NoticeArea& area, const std::string& text) {
    // Same parent: window, font and connection stay, so the descriptor the caller watches stays
    // valid too. `area` is not applied here; moving a shown notice is Place's work.
    if (connection_ && parent == parent_) {
        text_ = text;
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(text_.size()), text_.data());
        // Width and height 0 reach to the window's edges, and the 0 before the window asks for no
        // Expose events, hence the direct Paint. The clearing removes what a longer earlier text
        // would leave beside the new one.
        xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
        Paint();
        return true;
    }
    Hide();
    connection_ = xcb_connect(nullptr, nullptr);
    // xcb_connect returns an object even when it fails, and that object must still be
    // disconnected, which Hide does.
    if (xcb_connection_has_error(connection_)) {
        Hide();
        return false;
    }
    const auto parentWindow = static_cast<xcb_window_t>(parent);
    // Waits for the server's answer. It proves that the parent exists, and gives the depth for the
    // pixel values and the size for an area that means the whole window.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, parentWindow), nullptr);
    if (!geometry) {  // no such window
        Hide();
        return false;
    }
    const uint8_t depth = geometry->depth;
    parent_ = parent;
    text_ = text;
    const Rect rect = RectOf(area, geometry->width, geometry->height);
    std::free(geometry);

    font_ = xcb_generate_id(connection_);
    for (const char* name : kFonts) {
        // The checked request waits for the outcome, so a missing font is noticed here. A failed
        // open creates nothing under the id, which is why the next name can reuse it.
        const xcb_void_cookie_t opened =
            xcb_open_font_checked(connection_, font_, static_cast<uint16_t>(std::string_view(name).size()), name);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, opened)) {
            std::free(error);
            continue;
        }
        if (xcb_query_font_reply_t* metrics =
                xcb_query_font_reply(connection_, xcb_query_font(connection_, font_), nullptr)) {
            // At least 1, because Paint divides by it.
            charWidth_ = std::max<int>(metrics->max_bounds.character_width, 1);
            ascent_ = metrics->font_ascent;
            lineHeight_ = std::max(metrics->font_ascent + metrics->font_descent, 1);
            std::free(metrics);
        }
        break;
    }

    window_ = xcb_generate_id(connection_);
    // XCB reads such values in the order of their mask bits, not of the arguments: the back pixel
    // before the event mask here, foreground, background and font for the graphics context below.
    const uint32_t windowValues[] = {PixelOf(kGround, depth), XCB_EVENT_MASK_EXPOSURE};
    xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, parentWindow, rect.x, rect.y, rect.width, rect.height,
                      0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK,
                      windowValues);
    gc_ = xcb_generate_id(connection_);
    const uint32_t gcValues[] = {PixelOf(kInk, depth), PixelOf(kGround, depth), font_};
    xcb_create_gc(connection_, gc_, window_, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gcValues);
    xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window_, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        static_cast<uint32_t>(text_.size()), text_.data());
    // Mapping makes the server send the Expose event that leads to the first Paint. The flush is
    // needed because XCB would otherwise keep the requests in its buffer.
    xcb_map_window(connection_, window_);
    xcb_flush(connection_);
    return true;
}

void HelperNotice::Place(const NoticeArea& area) {
    if (!connection_) return;
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, static_cast<xcb_window_t>(parent_)), nullptr);
    if (!geometry) return;
    const Rect rect = RectOf(area, geometry->width, geometry->height);
    std::free(geometry);
    // Positions are signed but travel as 32-bit values, so they are widened with their sign first:
    // -5 becomes 0xfffffffb.
    const uint32_t values[] = {static_cast<uint32_t>(static_cast<int32_t>(rect.x)),
                               static_cast<uint32_t>(static_cast<int32_t>(rect.y)), rect.width, rect.height};
    xcb_configure_window(connection_, window_,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_clear_area(connection_, 0, window_, 0, 0, 0, 0);
    Paint();
}

// Also the clean-up for each failure in Show, so it has to cope with a broken connection and with
// a window not yet created. Zeroing `parent_` and the ids lets the next Show start afresh.
void HelperNotice::Hide() {
    if (!connection_) return;
    if (!xcb_connection_has_error(connection_) && window_) {
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
    }
    // The server frees the rest of what the connection made when it closes.
    xcb_disconnect(connection_);
    connection_ = nullptr;
    window_ = gc_ = font_ = 0;
    parent_ = 0;
}

int HelperNotice::Fd() const { return connection_ ? xcb_get_file_descriptor(connection_) : -1; }

bool HelperNotice::OnEvents() {
    if (!connection_) return false;
    bool exposed = false;
    // Empties the queue in one go: several events can arrive in one read of the socket, and those
    // left queued would not make the descriptor readable again. An Expose with count 0 is the last
    // of its series, so many exposed pieces cost one repaint.
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        // Errors (response type 0) are requests that met a window gone: nothing to do.
        if ((event->response_type & 0x7f) == XCB_EXPOSE && reinterpret_cast<xcb_expose_event_t*>(event)->count == 0)
            exposed = true;
        std::free(event);
    }
    // Polling returns null both for an empty queue and for a broken connection; this tells them
    // apart.
    if (xcb_connection_has_error(connection_)) {
        Hide();
        return false;
    }
    if (exposed) Paint();
    return true;
}

void HelperNotice::Paint() {
    if (!connection_ || xcb_connection_has_error(connection_)) return;
    // Asks for the size anew instead of keeping it. Requests are handled in order, so after Place
    // the answer already has the new size.
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window_), nullptr);
    if (!geometry) return;
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);
    // The cap keeps a line's length within the 8 bits the text request has for it. A window 400
    // wide with characters 10 wide gives (400 - 32) / 10 = 36 per line; a very narrow one still
    // gives 1, as Lines needs.
    const auto perLine = std::min<std::size_t>(
        kMostPerRequest, static_cast<std::size_t>(std::max(1, (width - 2 * kMargin) / charWidth_)));
    const std::vector<std::string> lines = Lines(text_, perLine);
    // Centres the block, but never starts above the margin: 3 lines of 20 in a height of 200 start
    // at 70, while text too tall for the window runs out at the bottom. The request below wants
    // the baseline, hence `ascent_` on top.
    int y = std::max(kMargin, (height - static_cast<int>(lines.size()) * lineHeight_) / 2);
    for (const std::string& line : lines) {
        const int x = std::max(kMargin, (width - static_cast<int>(line.size()) * charWidth_) / 2);
        xcb_image_text_8(connection_, static_cast<uint8_t>(line.size()), window_, gc_, static_cast<int16_t>(x),
                         static_cast<int16_t>(y + ascent_), line.c_str());
        y += lineHeight_;
    }
    xcb_flush(connection_);
}

}  // namespace cranzel::platform
