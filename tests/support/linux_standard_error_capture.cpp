/*
 * Points descriptor 2 at a file while saved_ holds the original and doubles as the capturing flag;
 * Stop swaps it back, then replays the file.
 */
#include "standard_error_capture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "file_text.h"

namespace cranzel::test {

StandardErrorCapture::StandardErrorCapture(std::filesystem::path file) : file_(std::move(file)) {
    const int fd = ::open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::fflush(stderr);
    // The minimum of 3 keeps the copy off the standard descriptors' numbers, and close-on-exec
    // keeps it out of programs started meanwhile.
    saved_ = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    if (saved_ < 0 || ::dup2(fd, STDERR_FILENO) < 0) {
        if (saved_ >= 0) ::close(saved_);
        saved_ = -1;
    }
    ::close(fd);
}

StandardErrorCapture::~StandardErrorCapture() { Stop(); }

std::string StandardErrorCapture::Text() const { return ReadFile(file_); }

void StandardErrorCapture::Stop() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
    // A second Stop, such as the destructor's, now returns early instead of replaying the text
    // again.
    saved_ = -1;
    const std::string captured = Text();
    if (!captured.empty()) std::fwrite(captured.data(), 1, captured.size(), stderr);
}

}  // namespace cranzel::test
