// The line channel between plug-in and helper, and the message codec on top of it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

#include "webview/linux_line_channel.h"
#include "webview/linux_webview_protocol.h"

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
    const std::string big(LineChannel::kMaxLineBytes, 'x');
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

// A line over the bound is dropped as it streams in: never held whole, and the
// lines around it arrive as usual, whatever the pieces look like.
TEST(LineChannel, DropsALineOverTheBoundAsItStreamsAndKeepsTheRest) {
    constexpr std::size_t kBound = LineChannel::kMaxLineBytes;
    for (const std::size_t piece : {std::size_t{1000}, std::size_t{64} << 10, kBound + 5}) {
        SCOPED_TRACE(piece);
        LineChannel::LineSplitter splitter;
        std::vector<std::string> lines;
        splitter.Feed("before\nlongest:", lines);
        const std::string longest(kBound - 8, 'y');  // with "longest:" exactly the bound
        splitter.Feed(longest + "\nlong", lines);
        std::size_t held = 0;
        const std::string tooLong(3 * kBound, 'x');
        for (std::size_t at = 0; at < tooLong.size(); at += piece) {
            splitter.Feed(std::string_view(tooLong).substr(at, piece), lines);
            held = std::max(held, splitter.Pending());
        }
        splitter.Feed("\nafter\n", lines);
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "before");
        EXPECT_EQ(lines[1], "longest:" + longest);
        EXPECT_EQ(lines[2], "after");
        EXPECT_LE(held, kBound);
    }
}

TEST(LineChannel, ALineWithoutEndNeverGrowsPastTheBoundAndTheChannelStaysOpen) {
    ChannelPair pair;
    std::vector<std::string> lines;
    const std::string chunk(256 << 10, 'x');
    std::size_t written = 0;
    while (written < 4 * LineChannel::kMaxLineBytes) {
        const ssize_t n = ::send(pair.a.Fd(), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0) written += static_cast<std::size_t>(n);
        ASSERT_TRUE(pair.b.Receive(lines));
    }
    // An empty line ends the long one; the socket may still be full, so the channel queues.
    ASSERT_TRUE(pair.a.Send(""));
    ASSERT_TRUE(pair.a.Send("next"));
    while (lines.empty()) {
        ASSERT_TRUE(pair.b.Receive(lines));
        ASSERT_TRUE(pair.a.Flush());
    }
    EXPECT_EQ(lines, std::vector<std::string>{"next"});
    // Nothing too long goes out either: the peer would drop it.
    EXPECT_TRUE(pair.a.Send(std::string(LineChannel::kMaxLineBytes + 1, 'z')));
    EXPECT_FALSE(pair.a.HasPendingOutput());
}

TEST(WebViewProtocol, DecodesOnlyObjectsWithAKindAndEncodesAnyText) {
    for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"id\":1}", "{\"kind\":5}", "{\"kind\":\"x\""})
        EXPECT_FALSE(protocol::DecodeMessage(bad)) << bad;
    const auto message = protocol::DecodeMessage(R"({"kind":"answer","id":7,"allow":true})");
    ASSERT_TRUE(message);
    EXPECT_EQ(protocol::IntegerMember(*message, "id"), 7);
    EXPECT_TRUE(protocol::BoolMember(*message, "allow"));
    EXPECT_EQ(protocol::StringMember(*message, "id", "fallback"), "fallback");

    // Deep nesting is refused before any tree is built; the messages' own depth is fine.
    const auto nested = [](int depth) {
        return R"({"kind":"bounds","bounds":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
    };
    EXPECT_TRUE(protocol::DecodeMessage(nested(31)));
    EXPECT_FALSE(protocol::DecodeMessage(nested(32)));
    EXPECT_FALSE(protocol::DecodeMessage(std::string(1 << 20, '[')));
    // Brackets inside strings are text.
    EXPECT_TRUE(protocol::DecodeMessage(R"({"kind":"message","json":")" + std::string(1000, '[') + R"("})"));

    // Invalid UTF-8 and newlines never break the one-line framing or throw.
    const std::string line = protocol::EncodeMessage({{"kind", "html"}, {"html", "a\nb\xff"}});
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_TRUE(protocol::DecodeMessage(line));
}

}  // namespace
}  // namespace cranzel::test
