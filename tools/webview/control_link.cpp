#include "control_link.h"

#include <cerrno>
#include <cstring>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;

namespace {

// Room for more descriptors than a packet should carry: the surplus is closed, not
// left behind in the process.
constexpr std::size_t kMaxDescriptors = 4;

}  // namespace

ControlLink::ControlLink(int fd, std::function<void(int)> onEditor, std::function<void()> onClosed)
    : fd_(fd), onEditor_(std::move(onEditor)), onClosed_(std::move(onClosed)) {
    source_ =
        g_unix_fd_add(fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), &ControlLink::OnReadable, this);
}

ControlLink::~ControlLink() {
    if (source_) g_source_remove(source_);
    if (fd_ >= 0) ::close(fd_);
}

bool ControlLink::HasPending() const {
    char byte = 0;
    return fd_ >= 0 && ::recv(fd_, &byte, sizeof byte, MSG_PEEK | MSG_DONTWAIT) > 0;
}

gboolean ControlLink::OnReadable(gint, GIOCondition, gpointer self) {
    auto* link = static_cast<ControlLink*>(self);
    if (link->ReceiveAll()) return G_SOURCE_CONTINUE;
    link->source_ = 0;
    if (link->onClosed_) link->onClosed_();  // may destroy the link: nothing of it after this
    return G_SOURCE_REMOVE;
}

bool ControlLink::ReceiveAll() {
    for (;;) {
        char tag = 0;
        iovec part{&tag, sizeof tag};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxDescriptors)];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;  // end of file or a real error

        bool used = false;
        for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
            if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
            const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
            for (std::size_t i = 0; i < count; ++i) {
                int fd = -1;
                std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
                if (!used && tag == protocol::kEditorPacket) {
                    used = true;
                    onEditor_(fd);
                } else {
                    ::close(fd);
                }
            }
        }
    }
}

}  // namespace cranzel::webview
