#include "lv2/port_layout.h"

#include <cctype>
#include <set>

#include "framework/editor_delegate.h"
#include "framework/processor.h"

namespace cranzel {
namespace {

// The channel's part of an audio port's name: left and right for a stereo bus,
// numbers from 1 otherwise, nothing for a single channel.
std::string ChannelSuffix(int channel, int count) {
    if (count == 1) return "";
    if (count == 2) return channel == 0 ? " L" : " R";
    return " " + std::to_string(channel + 1);
}

// A symbol not yet taken: the base, else the base with _2, _3 ...
std::string UniqueSymbol(const std::string& base, std::set<std::string>& taken) {
    std::string symbol = base;
    for (int n = 2; !taken.insert(symbol).second; ++n) symbol = base + "_" + std::to_string(n);
    return symbol;
}

void AddAudioPorts(Lv2PortLayout& layout, const IPlugProcessor& core, int direction, std::set<std::string>& taken) {
    const int count = core.ChannelCount(direction);
    std::string busName;
    core.BusName(direction, 0, 1, busName);
    for (int channel = 0; channel < count; ++channel) {
        Lv2Port port;
        port.kind = direction == kBusInput ? Lv2PortKind::kAudioInput : Lv2PortKind::kAudioOutput;
        port.index = layout.PortCount();
        port.source = channel;
        port.name = busName + ChannelSuffix(channel, count);
        const std::string prefix = direction == kBusInput ? "in" : "out";
        port.symbol = UniqueSymbol(Lv2Symbol(prefix + ChannelSuffix(channel, count)), taken);
        layout.ports.push_back(std::move(port));
    }
}

}  // namespace

std::string Lv2Symbol(const std::string& text) {
    std::string symbol;
    bool pendingSeparator = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80) {
            if (pendingSeparator && !symbol.empty()) symbol += '_';
            pendingSeparator = false;
            symbol += static_cast<char>(std::tolower(u));
        } else {
            pendingSeparator = true;
        }
    }
    if (symbol.empty() || std::isdigit(static_cast<unsigned char>(symbol.front()))) symbol.insert(0, "p");
    return symbol;
}

Lv2PortLayout MakeLv2PortLayout(const IPlugProcessor& core, const IEditorDelegate& params) {
    Lv2PortLayout layout;
    std::set<std::string> taken;
    AddAudioPorts(layout, core, kBusInput, taken);
    layout.audioInputCount = layout.PortCount();
    AddAudioPorts(layout, core, kBusOutput, taken);
    layout.audioOutputCount = layout.PortCount() - layout.audioInputCount;

    layout.firstParamPort = layout.PortCount();
    layout.paramCount = params.NParams();
    for (int i = 0; i < params.NParams(); ++i) {
        Lv2Port port;
        port.kind = Lv2PortKind::kParameter;
        port.index = layout.PortCount();
        port.source = i;
        port.name = params.GetParam(i)->Name();
        port.symbol = UniqueSymbol(Lv2Symbol(port.name), taken);
        layout.ports.push_back(std::move(port));
    }

    Lv2Port enabled;
    enabled.kind = Lv2PortKind::kEnabled;
    enabled.index = layout.enabledPort = layout.PortCount();
    enabled.name = "Enabled";
    enabled.symbol = UniqueSymbol("enabled", taken);
    layout.ports.push_back(std::move(enabled));

    if (core.Latency() != 0) {
        Lv2Port latency;
        latency.kind = Lv2PortKind::kLatency;
        latency.index = layout.latencyPort = layout.PortCount();
        latency.name = "Latency";
        latency.symbol = UniqueSymbol("latency", taken);
        layout.ports.push_back(std::move(latency));
    }
    return layout;
}

}  // namespace cranzel
