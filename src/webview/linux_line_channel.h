#pragma once
// LineChannel: one end of the stream socket between the plug-in and its web view
// helper, carrying one message per line.
//
// The socket is non-blocking on both sides: the plug-in must never stall the host's
// UI thread on a helper that is slow or gone, so output the socket does not take at
// once waits in the channel until Flush. Writes use MSG_NOSIGNAL: a peer that went
// away shows up as a failed call, never as SIGPIPE in the host process.
//
// Used by the plug-in (BrowserHost) and by the helper program, which compiles this
// file on its own.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace cranzel::platform {

class LineChannel {
public:
    // The longest line either side reads or sends. The largest legitimate line is a
    // page message of at most kMaxPageMessageBytes (webview/json_limits.h) escaped as a
    // JSON string (at most six bytes per byte); a longer line is dropped as it streams
    // in, never held whole, and the lines after it are read as usual.
    static constexpr std::size_t kMaxLineBytes = std::size_t{512} << 10;
    // This much unsent output means the peer is broken.
    static constexpr std::size_t kMaxBufferedBytes = std::size_t{64} << 20;

    LineChannel() = default;
    // [ui, the owner's] Takes ownership of a connected stream socket and makes it non-blocking.
    explicit LineChannel(int fd) noexcept;
    ~LineChannel();
    LineChannel(const LineChannel&) = delete;
    LineChannel& operator=(const LineChannel&) = delete;
    LineChannel(LineChannel&& other) noexcept;
    LineChannel& operator=(LineChannel&& other) noexcept;

    int Fd() const noexcept { return fd_; }
    bool IsOpen() const noexcept { return fd_ >= 0; }

    // [ui, the owner's] Reads what the socket holds now (at most 16 KiB per call, so one
    // busy peer cannot hold the loop: a call never hands out more lines than the owner
    // handles in a few milliseconds) and appends every complete line of at most
    // kMaxLineBytes, without its newline. Returns false once the peer has closed or the
    // channel is broken; lines read before that are still appended.
    bool Receive(std::vector<std::string>& lines);

    // [any thread] Splits `bytes` into lines as Receive does, carrying a line that is not
    // complete yet over to the next call. The reader behind Receive, on its own.
    class LineSplitter {
    public:
        explicit LineSplitter(std::size_t maxLineBytes = kMaxLineBytes) noexcept : maxLineBytes_(maxLineBytes) {}
        void Feed(std::string_view bytes, std::vector<std::string>& lines);
        std::size_t Pending() const noexcept { return partial_.size(); }
        void Clear() noexcept;

    private:
        std::size_t maxLineBytes_;
        std::string partial_;
        bool discarding_ = false;  // inside a line over the bound: skip to its newline
    };

    // [ui, the owner's] Queues `line` plus a newline and writes as much as the socket
    // takes. `line` must not contain a newline. A line longer than kMaxLineBytes is
    // dropped (the peer would drop it). Returns false when the channel is broken.
    bool Send(std::string_view line);

    // [ui, the owner's] Writes queued output; false when the channel is broken.
    bool Flush();
    bool HasPendingOutput() const noexcept { return outputSent_ < output_.size(); }
    // [ui, the owner's] Output queued and not taken by the socket yet, in bytes.
    std::size_t PendingOutputBytes() const noexcept { return output_.size() - outputSent_; }

    // [ui, the owner's] Closes the socket; the peer reads end of file. Idempotent.
    void Close() noexcept;

private:
    int fd_ = -1;
    LineSplitter input_;
    std::string output_;
    std::size_t outputSent_ = 0;
};

}  // namespace cranzel::platform
