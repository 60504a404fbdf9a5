// A stand-in for the browser helper, for tests that play one (a hostile helper, a
// browser that only writes down what it is sent). Installed as the helper program
// <name>, it takes the first editor's socket that the plug-in hands over the control
// socket (descriptor 3), puts it on descriptor 3 in the control socket's place, and
// runs the script <name>.sh beside itself, which then speaks to the editor as the
// helper would. The control socket's close tells the plug-in that this helper will
// take no further editor.

#include <string>
#include <unistd.h>

#include "webview/linux_descriptor_packet.h"

int main(int, char** argv) {
    cranzel::platform::DescriptorPacket packet;
    if (cranzel::platform::ReceiveDescriptorPacket(3, 0, packet) <= 0 || packet.count == 0) return 2;
    const int editor = packet.fds[0];
    if (dup2(editor, 3) != 3) return 2;
    for (std::size_t i = 0; i < packet.count; ++i) close(packet.fds[i]);
    const std::string script = std::string(argv[0]) + ".sh";
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    return 2;
}
