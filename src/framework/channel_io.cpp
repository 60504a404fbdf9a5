#include "framework/channel_io.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string_view>

namespace cranzel {
namespace {

// Calls `visit` for every non-empty token of `text` between separators: a run of
// separators, or one at either end, produces no empty token.
template <typename Visit>
void ForEachToken(std::string_view text, char separator, Visit&& visit) {
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t start = text.find_first_not_of(separator, position);
        if (start == std::string_view::npos) return;
        std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(start, end - start));
        position = end;
    }
}

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A bus token's channel count: "*" alone is the wildcard; anything else reads like
// "%d" (leading white space, an optional sign, digits; no digits count as 0). Values
// beyond the 32-bit range saturate rather than wrap.
int32_t ReadBusToken(std::string_view token) {
    if (token == "*") return kWildcardChannels;
    std::size_t i = 0;
    while (i < token.size() && IsSpace(token[i])) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
    int64_t magnitude = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (token[i] - '0'), int64_t{INT32_MAX} + 1);
    const int64_t value = negative ? -magnitude : std::min<int64_t>(magnitude, INT32_MAX);
    return static_cast<int32_t>(value);
}

// Reads one side of a configuration into `buses`; returns the side's channel total.
int ReadBuses(std::string_view part, int32_t direction, std::vector<BusSpec>& buses) {
    int64_t total = 0;
    ForEachToken(part, '.', [&](std::string_view token) {
        const int32_t channels = ReadBusToken(token);
        total += channels;
        if (channels != 0) buses.push_back(BusSpec{direction, channels});
    });
    return static_cast<int>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

}  // namespace

ChannelIoLayout ParseChannelIoSpec(const char* spec) {
    ChannelIoLayout layout;
    if (!spec) return layout;
    ForEachToken(spec, ' ', [&](std::string_view configText) {
        // The input part and the output part are the first two tokens between "-";
        // a configuration without one of them simply has no buses on that side.
        std::string_view parts[2];
        int partCount = 0;
        ForEachToken(configText, '-', [&](std::string_view part) {
            if (partCount < 2) parts[partCount++] = part;
        });

        IoConfig config;
        const int inputTotal = ReadBuses(parts[0], kBusInput, config.inputBuses);
        const int outputTotal = ReadBuses(parts[1], kBusOutput, config.outputBuses);

        layout.maxInputChannels = std::max(layout.maxInputChannels, inputTotal);
        layout.maxOutputChannels = std::max(layout.maxOutputChannels, outputTotal);
        layout.maxInputBuses = std::max(layout.maxInputBuses, static_cast<int>(config.inputBuses.size()));
        layout.maxOutputBuses = std::max(layout.maxOutputBuses, static_cast<int>(config.outputBuses.size()));
        layout.configs.push_back(std::move(config));
    });
    return layout;
}

}  // namespace cranzel
