#pragma once
// RenderEffect: the plug-in as cranzel-render drives it, whatever its format. Values
// are given as a parameter's normalized position (0 to 1), the form both formats'
// hosts share: a VST 3 host hands positions, a CLAP host the plain value of a
// parameter's linear position, so that the same command line gives the same values
// at the same block starts, and the same samples, in both formats.

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace cranzel::render {

struct RenderParameter {
    std::string title;
    std::string units;  // empty when the display text carries them
    double low = 0.0;   // the plain values of positions 0 and 1
    double high = 1.0;
    bool onOff = false;
    double defaultPosition = 0.0;
};

// A parameter (by its index in Parameters()) takes `position` at `offset` of a block.
struct RenderChange {
    int parameter = 0;
    int offset = 0;
    double position = 0.0;
};

class RenderEffect {
public:
    virtual ~RenderEffect() = default;
    virtual std::string Name() const = 0;
    virtual const std::vector<RenderParameter>& Parameters() const = 0;
    virtual std::string DisplayText(int parameter, double position) const = 0;
    // The position of a plain value in the parameter's own units.
    virtual double Position(int parameter, double plain) const = 0;
    // Before Start: the value the effect starts with (as a host restores it).
    virtual void SetBeforeStart(int parameter, double position) = 0;
    // Stereo in, stereo out, 32-bit samples, offline.
    virtual bool Start(int sampleRate, int maxBlockSize, std::string& error) = 0;
    virtual bool Process(std::span<float* const> inputs, std::span<float* const> outputs, int frames,
                         std::span<const RenderChange> changes) = 0;
    virtual void Stop() = 0;

    int Find(const std::string& title) const;  // case-insensitive; -1 when none
};

// The module of a VST 3 bundle, or a CLAP module file; null with a reason in `error`.
std::unique_ptr<RenderEffect> LoadVst3Effect(const std::filesystem::path& bundle, std::string& error);
std::unique_ptr<RenderEffect> LoadClapEffect(const std::filesystem::path& module, std::string& error);

}  // namespace cranzel::render
