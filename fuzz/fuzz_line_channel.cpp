// libFuzzer target: the helper channel's line decoder and the message codec on top.
//
// The input is cut into pieces of fuzzed sizes and fed to a splitter with a small,
// fuzzed line bound: the lines that come out are exactly the input's complete lines
// within the bound, in order, and the splitter never holds more than the bound. Each
// line goes through the message decoder and its readers, which must not throw.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "webview/linux_line_channel.h"
#include "webview/linux_webview_protocol.h"

using namespace cranzel::platform;
namespace protocol = cranzel::platform::webview_protocol;

namespace {
void Check(bool condition) {
    if (!condition) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::size_t bound = 1 + data[0] % 64;
    const std::size_t piece = 1 + data[1] % 32;
    const std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);

    LineChannel::LineSplitter splitter(bound);
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        splitter.Feed(input.substr(at, piece), lines);
        Check(splitter.Pending() <= bound);
    }

    std::vector<std::string> expected;
    for (std::size_t start = 0, newline; (newline = input.find('\n', start)) != std::string_view::npos;
         start = newline + 1)
        if (newline - start <= bound) expected.emplace_back(input.substr(start, newline - start));
    Check(lines == expected);

    for (const std::string& line : lines) {
        if (const auto message = protocol::DecodeMessage(line)) {
            (void)protocol::StringMember(*message, protocol::kKind);
            (void)protocol::IntegerMember(*message, "id");
            (void)protocol::NumberMember(*message, "zoom");
            (void)protocol::BoolMember(*message, "allow");
            (void)protocol::HasString(*message, "json");
        }
    }
    // The codec's own lines are single lines that decode again.
    const std::string encoded = protocol::EncodeMessage({{protocol::kKind, "message"}, {"json", std::string(input)}});
    Check(encoded.find('\n') == std::string::npos);
    Check(protocol::DecodeMessage(encoded).has_value());
    return 0;
}
