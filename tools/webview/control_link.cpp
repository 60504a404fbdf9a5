#include "control_link.h"

#include <cerrno>
#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include "webview/linux_descriptor_packet.h"
#include "webview/linux_webview_protocol.h"

namespace cranzel::webview {

namespace protocol = platform::webview_protocol;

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
        platform::DescriptorPacket packet;
        const ssize_t n = platform::ReceiveDescriptorPacket(fd_, MSG_DONTWAIT, packet);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n <= 0) return false;  // end of file or a real error
        // The first descriptor of an editor's packet is the editor's; anything else
        // is closed, not left behind in the process.
        for (std::size_t i = 0; i < packet.count; ++i) {
            if (i == 0 && packet.tag == protocol::kEditorPacket)
                onEditor_(packet.fds[i]);
            else
                ::close(packet.fds[i]);
        }
    }
}

}  // namespace cranzel::webview
