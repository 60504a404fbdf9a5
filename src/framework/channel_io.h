#pragma once
// The channel I/O specification: which bus layouts a plug-in supports.
//
//   specification := configuration { " " configuration }
//   configuration := buses "-" buses
//   buses         := token { "." token }
//   token         := a "%d" integer (no digits counts as 0) | "*" (wildcard, -64 channels)
//
// Runs of separators produce no empty tokens. A token of 0 adds no bus.

#include <cstdint>
#include <span>
#include <vector>

namespace cranzel {

enum BusDirection : int32_t { kBusInput = 0, kBusOutput = 1 };

inline constexpr int32_t kWildcardChannels = -64;

struct BusSpec {
    int32_t direction = kBusInput;
    int32_t channelCount = 0;  // kWildcardChannels for "*"
};

struct IoConfig {
    std::vector<BusSpec> inputBuses;
    std::vector<BusSpec> outputBuses;
    const std::vector<BusSpec>& Buses(int direction) const { return direction == kBusInput ? inputBuses : outputBuses; }
};

struct ChannelIoLayout {
    std::vector<IoConfig> configs;
    int maxInputChannels = 0;  // largest total input channel count of a configuration
    int maxOutputChannels = 0;
    int maxInputBuses = 0;  // largest number of input buses of a configuration
    int maxOutputBuses = 0;
};

ChannelIoLayout ParseChannelIoSpec(const char* spec);

}  // namespace cranzel
