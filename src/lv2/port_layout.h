#pragma once
// The ports an LV2 host sees, derived from the plug-in itself: one audio port per
// channel record of the processor core (the channel I/O specification decides), one
// input control port per parameter, the enabled (bypass) port, and a latency output
// only while the plug-in reports a latency. The binding connects and reads ports by
// this layout and the build's description generator writes the same layout out, so
// the two can never disagree.
//
// Port order: audio inputs, audio outputs, parameters (by index), enabled, latency.

#include <string>
#include <vector>

namespace cranzel {

class IPlugProcessor;
class IEditorDelegate;

enum class Lv2PortKind { kAudioInput, kAudioOutput, kParameter, kEnabled, kLatency };

struct Lv2Port {
    Lv2PortKind kind = Lv2PortKind::kAudioInput;
    int index = 0;
    int source = -1;     // audio: the channel; parameter: the parameter index; else -1
    std::string symbol;  // a C identifier, unique within the plug-in
    std::string name;
};

struct Lv2PortLayout {
    std::vector<Lv2Port> ports;
    int audioInputCount = 0;
    int audioOutputCount = 0;
    int firstParamPort = 0;
    int paramCount = 0;
    int enabledPort = -1;
    int latencyPort = -1;  // -1 while the latency is 0

    int AudioInputPort(int channel) const noexcept { return channel; }
    int AudioOutputPort(int channel) const noexcept { return audioInputCount + channel; }
    int ParamPort(int paramIdx) const noexcept { return firstParamPort + paramIdx; }
    // The parameter index of `port`; -1 when it is no parameter's port.
    int ParamOfPort(int port) const noexcept {
        const int paramIdx = port - firstParamPort;
        return paramIdx >= 0 && paramIdx < paramCount ? paramIdx : -1;
    }
    int PortCount() const noexcept { return static_cast<int>(ports.size()); }
};

// [any thread, construction] The layout of a plug-in object.
Lv2PortLayout MakeLv2PortLayout(const IPlugProcessor& core, const IEditorDelegate& params);

// [any thread] `text` as an LV2 symbol: letters and digits kept (lowercased), every
// other run of characters one underscore, never starting with a digit, never empty.
std::string Lv2Symbol(const std::string& text);

}  // namespace cranzel
