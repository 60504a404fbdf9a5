// A stand-in for the browser helper, for tests that play one (a hostile helper, a
// browser that only writes down what it is sent). Installed as the helper program
// <name>, it takes the first editor's socket that the plug-in hands over the control
// socket (descriptor 3), puts it on descriptor 3 in the control socket's place, and
// runs the script <name>.sh beside itself, which then speaks to the editor as the
// helper would. The control socket's close tells the plug-in that this helper will
// take no further editor.

#include <cstring>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

int main(int, char** argv) {
    char tag = 0;
    iovec part{&tag, sizeof tag};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    if (recvmsg(3, &message, 0) <= 0) return 2;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    if (!header || header->cmsg_type != SCM_RIGHTS) return 2;
    int editor = -1;
    std::memcpy(&editor, CMSG_DATA(header), sizeof editor);
    if (dup2(editor, 3) != 3) return 2;
    close(editor);
    const std::string script = std::string(argv[0]) + ".sh";
    execl("/bin/sh", "sh", script.c_str(), static_cast<char*>(nullptr));
    return 2;
}
