/*
 * Carries newline-terminated text over a non-blocking socket that it owns. Receive gathers bytes
 * in input_ and hands out complete lines, keeping an unfinished tail for the next call. Send
 * appends to output_ and tries to write at once; what the socket does not take waits for a later
 * Flush or Send, with outputSent_ marking how far writing got.
 */
#include "platform/linux_line_channel.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace cranzel::platform {

namespace {
constexpr std::size_t kReadChunk = 64 * 1024;
// 1 MiB, so that a fast sender cannot hold the caller in one Receive. The limit is tested before a
// read, so the last chunk may overshoot it; the remainder waits in the socket.
constexpr std::size_t kMaxReadPerCall = 16 * kReadChunk;
}  // namespace

LineChannel::LineChannel(int fd) noexcept : fd_(fd) {
    if (fd_ >= 0) {
        const int flags = fcntl(fd_, F_GETFL);
        if (flags >= 0) fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    }
}

LineChannel::~LineChannel() { Close(); }

LineChannel::LineChannel(LineChannel&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)),
      outputSent_(std::exchange(other.outputSent_, 0)) {}

LineChannel& LineChannel::operator=(LineChannel&& other) noexcept {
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
        // Resetting the number makes a second Close harmless: the system may have given it to
        // another descriptor by then.
        fd_ = -1;
    }
    input_.clear();
    output_.clear();
    outputSent_ = 0;
}

// Lines completed before an end or error are still delivered when the result is false. From
// "ab\ncd" the caller gets "ab", and "cd" stays buffered.
bool LineChannel::Receive(std::vector<std::string>& lines) {
    if (fd_ < 0) return false;
    char buffer[kReadChunk];
    std::size_t readThisCall = 0;
    bool open = true;
    while (readThisCall < kMaxReadPerCall) {
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            input_.append(buffer, static_cast<std::size_t>(n));
            readThisCall += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        open = false;  // end of file or a real error
        break;
    }

    std::size_t start = 0;
    for (std::size_t newline; (newline = input_.find('\n', start)) != std::string::npos; start = newline + 1)
        lines.emplace_back(input_, start, newline - start);
    input_.erase(0, start);
    // Only the unfinished line counts here, since complete ones have just been removed.
    if (input_.size() > kMaxBufferedBytes) open = false;
    return open;
}

bool LineChannel::Send(std::string_view line) {
    if (fd_ < 0) return false;
    // Counts unsent bytes plus the newline: with 100 buffered, 60 sent and a line of 10, that is
    // 51. A refused line leaves the buffer unchanged.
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
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE, which by default
        // ends the process.
        const ssize_t n = ::send(fd_, output_.data() + outputSent_, output_.size() - outputSent_,
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            outputSent_ += static_cast<std::size_t>(n);
            continue;
        }
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // Drop what went out already once it is the larger part of the buffer.
            if (outputSent_ > output_.size() / 2) {
                // With 60 of 100 bytes sent, 40 move to the front, so a move costs less than what
                // was already sent.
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
