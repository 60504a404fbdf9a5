#pragma once
// Command-line options of cranzel-render.

#include <optional>
#include <string>
#include <vector>

namespace cranzel::render {

// A value in a parameter's own units, with the text it was read from (messages
// show the value as the user wrote it, never rounded).
struct ParameterValue {
    double value = 0.0;
    std::string text;
};

struct ParameterSetting {
    std::string name;
    ParameterValue value;
};

struct ParameterRamp {
    std::string name;
    ParameterValue from;
    ParameterValue to;
};

enum class PluginFormat { kVst3, kClap };

struct RenderOptions {
    PluginFormat format = PluginFormat::kVst3;
    std::string bundle;                 // empty: the default location
    std::optional<std::string> input;   // none: the demo signal
    std::optional<std::string> output;  // none: derived from the input, or the demo's name
    std::vector<ParameterSetting> settings;
    std::vector<ParameterRamp> ramps;
    int blockSize = 512;
    bool list = false;
    bool force = false;       // replace a read-only output file
    bool allowShort = false;  // an input shorter than its header claims is no failure
    bool quiet = false;
    bool help = false;
    bool version = false;
};

// Throws std::runtime_error with a one-line reason for a malformed command line.
RenderOptions ParseRenderOptions(int argc, char** argv);

extern const char* const kRenderUsage;

}  // namespace cranzel::render
