/*
 * Turns a stream socket into whole text lines and back without blocking. Incoming bytes pass from
 * Receive through the splitter, which keeps an unfinished line between calls; outgoing lines are
 * appended to one buffer that Send and Flush drain from a moving offset. A false return leaves the
 * descriptor open: it is released by Close, which the destructor and move assignment also run.
 */
#include "webview/linux_line_channel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace cranzel::platform {

namespace {
constexpr std::size_t kReadChunk = 16 * 1024;
constexpr std::size_t kMaxReadPerCall = kReadChunk;
}  // namespace

LineChannel::LineChannel(int fd) noexcept : fd_(fd) {
    if (fd_ >= 0) {
        const int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }
}

LineChannel::~LineChannel() { Close(); }

// The source is left with descriptor -1, so its destructor cannot close the socket that moved
// here.
LineChannel::LineChannel(LineChannel&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      outputSent_(std::exchange(other.outputSent_, 0)) {}

LineChannel& LineChannel::operator=(LineChannel&& other) noexcept {
    // Without this check, self-assignment would close the channel's own socket.
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        input_ = std::move(other.input_);
        output_ = std::move(other.output_);
        outputSent_ = std::exchange(other.outputSent_, 0);
    }
    return *this;
}

void LineChannel::Close() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    input_.Clear();
    output_.clear();
    outputSent_ = 0;
}

void LineChannel::LineSplitter::Clear() noexcept {
    partial_.clear();
    // clear() alone keeps the capacity, which may be large after a long line.
    partial_.shrink_to_fit();
    discarding_ = false;
}

void LineChannel::LineSplitter::Feed(std::string_view bytes, std::vector<std::string>& lines) {
    while (!bytes.empty()) {
        const std::size_t newline = bytes.find('\n');
        if (discarding_) {
            if (newline == std::string_view::npos) return;  // still inside the long line
            discarding_ = false;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        const std::size_t length = newline == std::string_view::npos ? bytes.size() : newline;
        // With a bound of 4, "ab" kept and "cdef\nx" arriving, 2 + 4 exceeds 4: "ab" and "cdef"
        // are dropped, and "x" starts the next line. Had no newline arrived yet, discarding_ would
        // carry the skipping into later calls.
        if (partial_.size() + length > maxLineBytes_) {
            // Over the bound: what was kept goes now, the rest as it arrives.
            Clear();
            discarding_ = newline == std::string_view::npos;
            if (newline == std::string_view::npos) return;
            bytes.remove_prefix(newline + 1);
            continue;
        }
        if (newline == std::string_view::npos) {
            partial_.append(bytes);
            return;
        }
        if (partial_.empty()) {
            lines.emplace_back(bytes.substr(0, newline));
        } else {
            partial_.append(bytes.substr(0, newline));
            lines.push_back(std::move(partial_));
            // A moved-from string has unspecified content, so it is emptied before the next line
            // is gathered.
            partial_.clear();
        }
        bytes.remove_prefix(newline + 1);
    }
}

bool LineChannel::Receive(std::vector<std::string>& lines) {
    if (fd_ < 0) return false;
    char buffer[kReadChunk];
    std::size_t readThisCall = 0;
    while (readThisCall < kMaxReadPerCall) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            input_.Feed(std::string_view(buffer, static_cast<std::size_t>(n)), lines);
            readThisCall += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The socket is drained for now, which is no failure; an incomplete line stays in input_.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;  // end of file or a real error
    }
    return true;
}

bool LineChannel::Send(std::string_view line) {
    if (fd_ < 0) return false;
    if (line.size() > kMaxLineBytes) return true;
    // Only unsent bytes count towards the bound, plus one for the newline; a refused line is not
    // queued at all.
    if (output_.size() - outputSent_ + line.size() + 1 > kMaxBufferedBytes) return false;
    if (outputSent_ == output_.size()) {
        output_.clear();
        outputSent_ = 0;
    }
    output_.append(line);
    output_.push_back('\n');
    return Flush();
}

bool LineChannel::Flush() {
    if (fd_ < 0) return false;
    while (outputSent_ < output_.size()) {
        const ssize_t n =
            ::send(fd_, output_.data() + outputSent_, output_.size() - outputSent_, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            outputSent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        // True here means the channel still works, not that all went out: the owner has to call
        // Flush again while HasPendingOutput holds.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Drop what went out already once it is the larger part of the buffer.
            if (outputSent_ > output_.size() / 2) {
                // Waiting for more than half keeps the copying low: with 6 of 10 bytes sent, only
                // 4 are moved.
                output_.erase(0, outputSent_);
                outputSent_ = 0;
            }
            return true;
        }
        return false;
    }
    output_.clear();
    outputSent_ = 0;
    return true;
}

}  // namespace cranzel::platform
