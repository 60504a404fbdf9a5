#pragma once
// One packet over a sequenced-packet socket that carries descriptors with it: a tag
// byte and the descriptors passed along as SCM_RIGHTS. The plug-in hands its helper
// each editor's socket this way (linux_webview_protocol.h).

#include <cstddef>
#include <sys/types.h>

namespace cranzel::platform {

// The most descriptors a packet is read with: room for more than one, so that a
// sender's surplus arrives here, to be closed, rather than left behind in the process.
inline constexpr std::size_t kMaxPacketDescriptors = 4;

struct DescriptorPacket {
    char tag = 0;
    int fds[kMaxPacketDescriptors] = {};  // close-on-exec, the receiver's to close
    std::size_t count = 0;
};

// [any thread] Sends the byte `tag` with a copy of `fd` as one packet, without waiting
// and without SIGPIPE; whether the packet left whole.
bool SendDescriptorPacket(int socket, char tag, int fd);

// [any thread] Receives one packet with the recvmsg `flags` given (MSG_DONTWAIT ...):
// recvmsg's result (0 at the end, -1 with errno), and above 0 the packet in `packet`.
ssize_t ReceiveDescriptorPacket(int socket, int flags, DescriptorPacket& packet);

}  // namespace cranzel::platform
