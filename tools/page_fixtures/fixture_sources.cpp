/*
 * Runs the plug-in's own editor and signal-processing code without a browser and returns what each
 * produced. One path lets an editor delegate react to a page load and keeps the description it
 * sends. The other feeds a computed sine through the effect block by block, then takes one scope
 * snapshot. The two share no state, and each call builds its objects afresh.
 */
#include "fixture_sources.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "editor/message_tags.h"
#include "editor/web_view_editor_delegate.h"
#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"

namespace cranzel::fixtures {
namespace {

// The editor side of the plug-in with its parameters and no browser: what a page load
// would send is kept instead of run in a page.
class CapturingEditor final : public WebViewEditorDelegate {
public:
    CapturingEditor() : WebViewEditorDelegate(kNumParams) {
        InitCranzelParams([this](int index) { return GetParam(index); });
    }
    void BeginParamChangeFromEditor(int) override {}
    void EndParamChangeFromEditor(int) override {}
    void SendDataToEditor(int msgTag, int dataSize, const void* data) override {
        // Messages with another tag or no data are dropped; if several descriptions arrive, the
        // last one stays.
        if (msgTag == kMsgTagParamDescription && data && dataSize > 0)
            description.assign(static_cast<const char*>(data), dataSize);
    }

    std::string description;
};

constexpr double kSampleRate = 48000.0;
constexpr int kBlocks = 16;
constexpr int kBlockFrames = 512;
constexpr double kFrequency = 110.0;

}  // namespace

std::string CapturedParamDescription() {
    CapturingEditor editor;
    editor.OnPageLoaded();
    return editor.description;
}

ScopeSnapshot RenderedScopeSnapshot() {
    std::array<IParam, kNumParams> params;
    InitCranzelParams([&](int index) { return &params[static_cast<std::size_t>(index)]; });
    params[kParamMix].SetValue(100.0);
    const BlockParamRefs refs = CollectBlockParams([&](int index) { return &params[static_cast<std::size_t>(index)]; });

    CranzelDsp dsp;
    dsp.Reset(kSampleRate);
    std::vector<double> left(kBlockFrames), right(kBlockFrames), out0(kBlockFrames), out1(kBlockFrames);
    int64_t frame = 0;
    for (int block = 0; block < kBlocks; ++block) {
        // frame keeps counting across blocks, so the sine has no phase jump at a block edge: the
        // second block starts at frame 512, not 0.
        for (int i = 0; i < kBlockFrames; ++i, ++frame) {
            const double phase = 2.0 * std::numbers::pi * kFrequency * static_cast<double>(frame) / kSampleRate;
            left[static_cast<std::size_t>(i)] = 0.8 * std::sin(phase);
            right[static_cast<std::size_t>(i)] = 0.6 * std::sin(phase);
        }
        dsp.Render(left.data(), right.data(), out0.data(), out1.data(), kBlockFrames, CranzelDsp::BlockParams(refs));
    }

    ScopeSnapshot snapshot{};
    // Taken after the last block, when 16 * 512 = 8192 frames have gone through dsp.
    FillScopeSnapshot(dsp, snapshot);
    return snapshot;
}

}  // namespace cranzel::fixtures
