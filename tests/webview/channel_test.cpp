// The line channel between plug-in and helper, and the message codec on top of it.

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "platform/linux_line_channel.h"
#include "platform/linux_webview_protocol.h"

namespace cranzel::test {
namespace {

using platform::LineChannel;
namespace protocol = platform::webview_protocol;

struct ChannelPair {
    LineChannel a;
    LineChannel b;
    ChannelPair() {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        a = LineChannel(fds[0]);
        b = LineChannel(fds[1]);
    }
};

TEST(LineChannel, DeliversWholeLinesWhateverTheWritesLookLike) {
    ChannelPair pair;
    ASSERT_EQ(::write(pair.a.Fd(), "one\ntw", 6), 6);
    std::vector<std::string> lines;
    EXPECT_TRUE(pair.b.Receive(lines));
    EXPECT_EQ(lines, std::vector<std::string>{"one"});
    ASSERT_EQ(::write(pair.a.Fd(), "o\n\nthree\n", 9), 9);
    EXPECT_TRUE(pair.b.Receive(lines));
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
}

TEST(LineChannel, KeepsWhatTheSocketDoesNotTakeAndReportsThePeerGoing) {
    ChannelPair pair;
    // Far more than a socket buffer holds: the rest waits in the channel.
    const std::string big(1 << 20, 'x');
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(pair.a.Send(big));
    EXPECT_TRUE(pair.a.HasPendingOutput());
    std::vector<std::string> lines;
    while (lines.size() < 4) {
        ASSERT_TRUE(pair.b.Receive(lines));
        ASSERT_TRUE(pair.a.Flush());
    }
    EXPECT_FALSE(pair.a.HasPendingOutput());
    EXPECT_EQ(lines[3], big);

    pair.b.Close();
    // Writing to a closed peer fails as a result, never as SIGPIPE.
    EXPECT_FALSE(pair.a.Send("after") && pair.a.Send("again"));
    EXPECT_FALSE(pair.a.Receive(lines));
}

TEST(WebViewProtocol, DecodesOnlyObjectsWithAKindAndEncodesAnyText) {
    for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"id\":1}", "{\"kind\":5}", "{\"kind\":\"x\""})
        EXPECT_FALSE(protocol::DecodeMessage(bad)) << bad;
    const auto message = protocol::DecodeMessage(R"({"kind":"answer","id":7,"allow":true})");
    ASSERT_TRUE(message);
    EXPECT_EQ(protocol::IntegerMember(*message, "id"), 7);
    EXPECT_TRUE(protocol::BoolMember(*message, "allow"));
    EXPECT_EQ(protocol::StringMember(*message, "id", "fallback"), "fallback");

    // Invalid UTF-8 and newlines never break the one-line framing or throw.
    const std::string line = protocol::EncodeMessage({{"kind", "html"}, {"html", "a\nb\xff"}});
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_TRUE(protocol::DecodeMessage(line));
}

}  // namespace
}  // namespace cranzel::test
