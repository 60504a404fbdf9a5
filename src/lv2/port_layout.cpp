/*
 * Builds the port list by appending, so a port's index is the list size at the moment it is added.
 * The layout's index arithmetic rests on that order: each group must be added whole before the
 * next, and the counts and first parameter port are read from the size between the steps. One set
 * of taken symbols runs through all the steps, so on a clash the earlier port keeps the plain
 * symbol.
 */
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
    // The insert both tests and reserves the symbol: a third "gain" fails on gain and gain_2, then
    // takes gain_3.
    for (int n = 2; !taken.insert(symbol).second; ++n) symbol = base + "_" + std::to_string(n);
    return symbol;
}

// Appends the next port, its symbol made unique; returns its index.
int AddPort(Lv2PortLayout& layout, Lv2PortKind kind, int source, std::string name, const std::string& symbol,
            std::set<std::string>& taken) {
    Lv2Port port;
    port.kind = kind;
    port.index = layout.PortCount();
    port.source = source;
    port.name = std::move(name);
    port.symbol = UniqueSymbol(symbol, taken);
    layout.ports.push_back(std::move(port));
    return layout.ports.back().index;
}

void AddAudioPorts(Lv2PortLayout& layout, const IPlugProcessor& core, int direction, std::set<std::string>& taken) {
    const int count = core.ChannelCount(direction);
    std::string busName;
    core.BusName(direction, 0, 1, busName);
    const Lv2PortKind kind = direction == kBusInput ? Lv2PortKind::kAudioInput : Lv2PortKind::kAudioOutput;
    const std::string prefix = direction == kBusInput ? "in" : "out";
    // Stereo inputs get the symbols in_l and in_r, a single one just in.
    for (int channel = 0; channel < count; ++channel)
        AddPort(layout, kind, channel, busName + ChannelSuffix(channel, count),
                Lv2Symbol(prefix + ChannelSuffix(channel, count)), taken);
}

}  // namespace

std::string Lv2Symbol(const std::string& text) {
    std::string symbol;
    bool pendingSeparator = false;
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) && u < 0x80) {
            // Written only once another kept character follows, so separators at either end
            // vanish: "Dry/Wet (%)" gives dry_wet.
            if (pendingSeparator && !symbol.empty()) symbol += '_';
            pendingSeparator = false;
            symbol += static_cast<char>(std::tolower(u));
        } else {
            pendingSeparator = true;
        }
    }
    // "2x Drive" becomes p2x_drive, and a text with no usable character becomes p.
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
        const std::string name = params.GetParam(i)->Name();
        AddPort(layout, Lv2PortKind::kParameter, i, name, Lv2Symbol(name), taken);
    }

    // Added after the parameters, so a parameter named "Enabled" keeps that symbol and this port
    // becomes enabled_2.
    layout.enabledPort = AddPort(layout, Lv2PortKind::kEnabled, -1, "Enabled", "enabled", taken);
    // Last in the list, so its presence shifts no other port's index.
    if (core.Latency() != 0)
        layout.latencyPort = AddPort(layout, Lv2PortKind::kLatency, -1, "Latency", "latency", taken);
    return layout;
}

}  // namespace cranzel
