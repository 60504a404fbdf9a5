/*
 * Passes a tag byte and open descriptors between processes as ancillary data of a single socket
 * message. Both directions build the same msghdr, one data byte plus a control buffer, and repeat
 * the call when a signal interrupts it.
 */
#include "webview/linux_descriptor_packet.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>

namespace cranzel::platform {

bool SendDescriptorPacket(int socket, char tag, int fd) {
    iovec part{&tag, sizeof tag};
    // The alignment lets the CMSG macros treat the bytes as a cmsghdr, and CMSG_SPACE counts the
    // padding that CMSG_LEN below leaves out.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = SOL_SOCKET;
    header->cmsg_type = SCM_RIGHTS;
    header->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(header), &fd, sizeof fd);

    ssize_t sent = -1;
    do {
        sent = ::sendmsg(socket, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(sizeof tag);
}

ssize_t ReceiveDescriptorPacket(int socket, int flags, DescriptorPacket& packet) {
    // Reset first, so that a failed or empty receive leaves no descriptor numbers from an earlier
    // packet.
    packet = {};
    iovec part{&packet.tag, sizeof packet.tag};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxPacketDescriptors)];
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received = -1;
    do {
        received = ::recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received <= 0) return received;

    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
        // CMSG_LEN(0) is the header with its padding, so what remains is descriptors: 8 bytes of
        // payload make a count of 2 where int has 4 bytes.
        const std::size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count && packet.count < kMaxPacketDescriptors; ++i)
            std::memcpy(&packet.fds[packet.count++], CMSG_DATA(header) + i * sizeof(int), sizeof(int));
    }
    return received;
}

}  // namespace cranzel::platform
