// The LV2 binding itself, without a host: the port layout it derives from the plug-in,
// and the way the editor's gestures and values reach the host's side of an open UI.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "lv2/lv2_cranzel.h"

namespace cranzel {
namespace {

// What the UI would hand on to the host (ui:touch, port writes, ui:resize).
class RecordingLink final : public Lv2UiLink {
public:
    void TouchPort(int port, bool grabbed) override {
        calls.push_back("touch " + std::to_string(port) + (grabbed ? " on" : " off"));
    }
    void WritePort(int port, float value) override {
        calls.push_back("write " + std::to_string(port) + " " + std::to_string(value));
    }
    bool ResizeEditor(int width, int height) override {
        calls.push_back("resize " + std::to_string(width) + " " + std::to_string(height));
        return true;
    }
    std::vector<std::string> calls;
};

class Lv2Binding : public ::testing::Test {
protected:
    void SetUp() override { plug_.PrepareForHost(48000.0, 512); }
    CranzelLv2 plug_;
};

TEST_F(Lv2Binding, PortLayoutFollowsChannelsAndParameters) {
    const Lv2PortLayout& layout = plug_.PortLayout();
    ASSERT_EQ(layout.PortCount(), 10);
    EXPECT_EQ(layout.audioInputCount, 2);
    EXPECT_EQ(layout.audioOutputCount, 2);
    EXPECT_EQ(layout.firstParamPort, 4);
    EXPECT_EQ(layout.enabledPort, 9);
    EXPECT_EQ(layout.latencyPort, -1) << "no latency port while the latency is 0";
    const char* symbols[] = {"in_l",       "in_r",      "out_l", "out_r",  "resolution",
                             "downsample", "gate_rate", "mix",   "volume", "enabled"};
    for (int i = 0; i < layout.PortCount(); ++i) {
        EXPECT_EQ(layout.ports[static_cast<std::size_t>(i)].index, i);
        EXPECT_EQ(layout.ports[static_cast<std::size_t>(i)].symbol, symbols[i]);
    }
}

TEST(Lv2Symbols, AreCIdentifiers) {
    EXPECT_EQ(Lv2Symbol("Gate Rate"), "gate_rate");
    EXPECT_EQ(Lv2Symbol("  Mix (wet) "), "mix_wet");
    EXPECT_EQ(Lv2Symbol("3 Band"), "p3_band");
    EXPECT_EQ(Lv2Symbol("%"), "p");
}

// A knob turned on the page: touch, the plain value (in the port's range), release.
TEST_F(Lv2Binding, EditorGesturesBecomeTouchAndPortWrites) {
    RecordingLink link;
    plug_.SetUiLink(&link);
    plug_.BeginParamChangeFromEditor(kParamMix);
    plug_.SetParameterValueFromEditor(kParamMix, 0.8);
    plug_.SetParameterValueFromEditor(kParamMix, 1.7);  // beyond the range: the port gets its maximum
    plug_.EndParamChangeFromEditor(kParamMix);
    const std::vector<std::string> expected{"touch 7 on", "write 7 80.000000", "write 7 100.000000", "touch 7 off"};
    EXPECT_EQ(link.calls, expected);
    EXPECT_EQ(plug_.GetParam(kParamMix)->GetValue(), 100.0);

    plug_.SetUiLink(nullptr);
    plug_.SetParameterValueFromEditor(kParamMix, 0.5);
    EXPECT_EQ(link.calls.size(), expected.size()) << "nothing reaches a UI that has gone";
}

// The host records touch and port writes as automation: gestures reach it in pairs,
// a value that is no number is dropped, and closing the editor releases every control
// the page left touched, while the UI can still tell the host.
TEST_F(Lv2Binding, EditorGesturesReachTheHostInPairs) {
    RecordingLink link;
    plug_.SetUiLink(&link);
    const double before = plug_.GetParam(kParamGateRate)->GetValue();
    plug_.EndParamChangeFromEditor(kParamGateRate);  // never begun
    plug_.BeginParamChangeFromEditor(kParamMix);
    plug_.BeginParamChangeFromEditor(kParamMix);  // begun already
    plug_.SetParameterValueFromEditor(kParamMix, -1e308);
    plug_.SetParameterValueFromEditor(kParamGateRate, std::numeric_limits<double>::quiet_NaN());
    plug_.SetParameterValueFromEditor(kParamGateRate, -std::numeric_limits<double>::infinity());
    plug_.SetParameterValueFromEditor(kNumParams, 0.5);  // names no parameter
    plug_.EndParamChangeFromEditor(kParamMix);
    plug_.EndParamChangeFromEditor(kParamMix);  // ended already
    plug_.BeginParamChangeFromEditor(kParamVolume);
    plug_.BeginParamChangeFromEditor(kParamResolution);
    plug_.CloseEditorWindow();
    plug_.EndParamChangeFromEditor(kParamVolume);  // ended by the close
    const std::vector<std::string> expected{"touch 7 on", "write 7 0.000000", "touch 7 off", "touch 8 on",
                                            "touch 4 on", "touch 4 off",      "touch 8 off"};
    EXPECT_EQ(link.calls, expected);
    EXPECT_EQ(plug_.GetParam(kParamGateRate)->GetValue(), before) << "a value that is no number changes nothing";
    plug_.SetUiLink(nullptr);
}

// Automation or a host edit arrives at the UI as a port value: the plug-in parameter
// follows (so the page's next description is right), other ports change nothing.
TEST_F(Lv2Binding, HostPortValuesReachTheParameters) {
    EXPECT_TRUE(plug_.HostChangedPort(4 + kParamVolume, 25.0f));
    EXPECT_EQ(plug_.GetParam(kParamVolume)->GetValue(), 25.0);
    EXPECT_TRUE(plug_.HostChangedPort(4 + kParamGateRate, 500.0f));
    EXPECT_EQ(plug_.GetParam(kParamGateRate)->GetValue(), 100.0);
    EXPECT_FALSE(plug_.HostChangedPort(0, 0.5f));
    EXPECT_FALSE(plug_.HostChangedPort(9, 0.0f));
    EXPECT_FALSE(plug_.HostChangedPort(99, 1.0f));
}

// A host block longer than the buffers the host announced runs in stretches, and
// gives the samples the same block gives in one piece.
TEST(Lv2Stretches, ALongBlockGivesTheSamplesOfOnePiece) {
    constexpr int kFrames = 1000;
    std::vector<float> input(kFrames);
    for (int i = 0; i < kFrames; ++i)
        input[static_cast<std::size_t>(i)] = 0.5f * std::sin(0.05f * static_cast<float>(i));
    const auto render = [&](int maxBlockLength) {
        CranzelLv2 plug;
        plug.PrepareForHost(48000.0, maxBlockLength);
        std::vector<float> left(kFrames), right(kFrames);
        const Lv2PortLayout& layout = plug.PortLayout();
        plug.ConnectPort(static_cast<uint32_t>(layout.AudioInputPort(0)), input.data());
        plug.ConnectPort(static_cast<uint32_t>(layout.AudioInputPort(1)), input.data());
        plug.ConnectPort(static_cast<uint32_t>(layout.AudioOutputPort(0)), left.data());
        plug.ConnectPort(static_cast<uint32_t>(layout.AudioOutputPort(1)), right.data());
        plug.Activate();
        plug.Run(kFrames);
        left.insert(left.end(), right.begin(), right.end());
        return left;
    };
    const std::vector<float> stretched = render(64);
    EXPECT_EQ(stretched, render(kFrames));
    EXPECT_GT(std::fabs(stretched.back()) + std::fabs(stretched[kFrames / 2]), 0.0f) << "the effect ran";
}

TEST_F(Lv2Binding, EditorResizeAsksTheUiOnlyForANewSize) {
    RecordingLink link;
    plug_.SetUiLink(&link);
    EXPECT_TRUE(plug_.RequestEditorResize(plug_.EditorWidth(), plug_.EditorHeight()));
    EXPECT_TRUE(link.calls.empty());
    EXPECT_TRUE(plug_.RequestEditorResize(800, 490));
    EXPECT_EQ(link.calls, std::vector<std::string>{"resize 800 490"});
    EXPECT_EQ(plug_.EditorWidth(), 800);
    plug_.SetUiLink(nullptr);
}

}  // namespace
}  // namespace cranzel
