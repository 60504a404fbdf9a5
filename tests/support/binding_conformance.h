#pragma once
// The conformance table: what every format binding answers its host alike, the
// sequences of the binding core (framework/binding_core.h) seen through the format's
// own calls. Each binding's suite runs the whole table with a small host double of
// its format:
//
//   INSTANTIATE_TYPED_TEST_SUITE_P(Vst3, BindingConformance, Vst3ConformanceHost);
//
// A host double drives one instance of the real plug-in class, ConformancePlugin over
// the format's binding, the way that format's hosts do:
//   bool Start(double sampleRate, double maxBlockFrames)   a new instance, set up, active
//       and processing, with an editor open; false when the format refused the set-up
//       (nothing else is called then).
//   bool SetUpAgain(double sampleRate, double maxBlockFrames)   processing stopped, the
//       set-up changed, processing started again; false when the change was refused.
//   void Automate(int index, double plain)   the parameter's value for the next block.
//   Stereo Run(const Stereo* input, int frames)   one 32-bit host block; a null input
//       leaves every input unconnected.
//   void HostEdits(int index, double plain)   the host sets a value outside the audio.
//   Plugin()   the plug-in object, whose editor side the table calls as the page does.
//   HostLog()   what the host heard from the editor side, one line each:
//       "begin i", "value i <plain value>", "end i", "resize <width> <height>".
// Formats whose hosts hand values with sample offsets or by ID (not LV2's ports) add:
//   void AutomateAt(int index, double plain, int offset)   one more value for the
//       next block, at that offset, after the ones given so far.
//   void AutomateId(uint32_t id, double value)   a value for the next block under an ID
//       that names no parameter of the plug-in.
// The cases that need them are skipped for a host double without them.
//
// New cases for the bindings go here, not into either binding's suite.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "effect/cranzel_plugin.h"

namespace cranzel::test {

// The real plug-in class on `Binding`, with what reaches the page recorded: one line
// "page i <value>" per value sent to the editor (normalized values as they are).
template <class Binding>
class ConformancePlugin : public CranzelPlugin<Binding> {
public:
    std::vector<std::string> pageLog;

    void SendParameterValueToEditor(int paramIdx, double value, bool normalized) override {
        char line[64];
        std::snprintf(line, sizeof line, "page %d %.17g%s", paramIdx, value, normalized ? "" : " plain");
        pageLog.emplace_back(line);
    }
};

// "value i <plain>" as the host doubles write it: the plain value the host recorded.
inline std::string HostValueLine(int paramIdx, double plain) {
    char line[64];
    std::snprintf(line, sizeof line, "value %d %g", paramIdx, plain);
    return line;
}

// Both channels of a host block.
struct Stereo {
    std::vector<float> left;
    std::vector<float> right;
    bool operator==(const Stereo&) const = default;
};

// A test signal that keeps every part of the effect busy: different on each side,
// loud enough to clip once mixed, never the same two frames running.
inline Stereo TestSignal(int frames, int firstFrame = 0) {
    Stereo signal;
    for (int i = firstFrame; i < firstFrame + frames; ++i) {
        const float t = static_cast<float>(i);
        signal.left.push_back(0.9f * std::sin(0.031f * t) + 0.3f * std::sin(0.77f * t));
        signal.right.push_back(0.6f * std::cos(0.013f * t) - 0.5f * std::sin(1.9f * t));
    }
    return signal;
}

template <typename Host>
concept HostsTimedValues = requires(Host host) {
    host.AutomateAt(0, 0.0, 0);
};
template <typename Host>
concept HostsValuesById = requires(Host host) {
    host.AutomateId(uint32_t{77}, 0.5);
};

template <typename Host>
class BindingConformance : public ::testing::Test {
protected:
    // Settings that make the hold, the bits, the gate and the mix all matter.
    static void Automate(Host& host) {
        host.Automate(kParamResolution, 35.0);
        host.Automate(kParamDownsample, 23.0);
        host.Automate(kParamGateRate, 60.0);
        host.Automate(kParamMix, 90.0);
        host.Automate(kParamVolume, 80.0);
    }
};

TYPED_TEST_SUITE_P(BindingConformance);

// The host records the editor's gestures and values as automation: gestures in pairs,
// values inside the range, nothing for a value that is no number or an index that
// names no parameter, and closing the editor ends every gesture it left open.
TYPED_TEST_P(BindingConformance, EditorEditsReachTheHostInPairsWithValuesItCanRecord) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    enum class Edit { kBegin, kValue, kEnd, kClose };
    struct Step {
        Edit edit;
        int index;
        double value;
        std::vector<std::string> heard;
    };
    const Step script[] = {
        {Edit::kEnd, kParamGateRate, 0, {}},  // never begun
        {Edit::kBegin, kParamMix, 0, {"begin 3"}},
        {Edit::kBegin, kParamMix, 0, {}},  // begun already
        {Edit::kValue, kParamMix, 0.8, {HostValueLine(kParamMix, 80)}},
        {Edit::kValue, kParamMix, 1.7, {HostValueLine(kParamMix, 100)}},
        {Edit::kValue, kParamMix, -1e308, {HostValueLine(kParamMix, 0)}},
        {Edit::kValue, kParamGateRate, kNaN, {}},
        {Edit::kValue, kParamGateRate, kInf, {}},
        {Edit::kValue, kParamGateRate, -kInf, {}},
        {Edit::kValue, kNumParams, 0.5, {}},
        {Edit::kValue, -1, 0.5, {}},
        {Edit::kBegin, kNumParams, 0, {}},
        {Edit::kEnd, kParamMix, 0, {"end 3"}},
        {Edit::kEnd, kParamMix, 0, {}},  // ended already
        {Edit::kBegin, kParamVolume, 0, {"begin 4"}},
        {Edit::kBegin, kParamResolution, 0, {"begin 0"}},
        {Edit::kClose, 0, 0, {"end 0", "end 4"}},
        {Edit::kEnd, kParamVolume, 0, {}},  // ended by the close
    };
    TypeParam host;
    ASSERT_TRUE(host.Start(48000.0, 512));
    auto& plugin = host.Plugin();
    const double gateRate = plugin.GetParam(kParamGateRate)->GetValue();
    std::size_t heard = 0;
    for (const Step& step : script) {
        SCOPED_TRACE(testing::Message() << "edit " << static_cast<int>(step.edit) << " of " << step.index);
        switch (step.edit) {
            case Edit::kBegin: plugin.BeginParamChangeFromEditor(step.index); break;
            case Edit::kValue: plugin.SetParameterValueFromEditor(step.index, step.value); break;
            case Edit::kEnd: plugin.EndParamChangeFromEditor(step.index); break;
            case Edit::kClose: plugin.CloseEditorWindow(); break;
        }
        const std::vector<std::string>& log = host.HostLog();
        ASSERT_GE(log.size(), heard);
        EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(heard), log.end()), step.heard);
        heard = log.size();
    }
    EXPECT_EQ(plugin.GetParam(kParamMix)->GetValue(), 0.0);
    EXPECT_EQ(plugin.GetParam(kParamGateRate)->GetValue(), gateRate) << "a value that is no number changes nothing";
}

// The editor asks for a size: the host is asked only when it is a new one, and only
// when the editor wants the host asked; the editor keeps the size either way.
TYPED_TEST_P(BindingConformance, EditorResizeAsksTheHostOnlyForANewSize) {
    TypeParam host;
    ASSERT_TRUE(host.Start(48000.0, 512));
    auto& plugin = host.Plugin();
    EXPECT_TRUE(plugin.EditorResized(plugin.EditorWidth(), plugin.EditorHeight(), true));
    EXPECT_TRUE(plugin.EditorResized(800, 490, true));
    EXPECT_TRUE(plugin.EditorResized(800, 490, true));
    EXPECT_TRUE(plugin.EditorResized(900, 551, false));
    EXPECT_EQ(host.HostLog(), std::vector<std::string>{"resize 800 490"});
    EXPECT_EQ(plugin.EditorWidth(), 800);
    EXPECT_EQ(plugin.EditorHeight(), 490);
}

// A host's value outside the audio: the parameter takes it (inside its range) and the
// page is sent its normalized value.
TYPED_TEST_P(BindingConformance, AHostValueReachesThePage) {
    struct Case {
        int index;
        double plain;
        double stored;
        const char* page;
    };
    const Case cases[] = {
        {kParamVolume, 25.0, 25.0, "page 4 0.25"},
        {kParamGateRate, 500.0, 100.0, "page 2 1"},  // beyond the range
        {kParamMix, 0.0, 0.0, "page 3 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        TypeParam host;
        ASSERT_TRUE(host.Start(48000.0, 512));
        host.HostEdits(c.index, c.plain);
        EXPECT_EQ(host.Plugin().GetParam(c.index)->GetValue(), c.stored);
        EXPECT_EQ(host.Plugin().pageLog, std::vector<std::string>{c.page});
    }
}

// A host block longer than the largest block it set up runs in stretches the buffers
// hold, and gives the samples of the same audio in one piece, bit for bit, across
// blocks as well.
TYPED_TEST_P(BindingConformance, ALongBlockIsTheSameAudioInStretches) {
    constexpr int kFrames = 1000;
    const auto render = [](int maxBlockFrames) {
        TypeParam host;
        EXPECT_TRUE(host.Start(48000.0, maxBlockFrames));
        TestFixture::Automate(host);
        const Stereo first = TestSignal(kFrames);
        const Stereo second = TestSignal(kFrames, kFrames);
        return std::vector<Stereo>{host.Run(&first, kFrames), host.Run(&second, kFrames)};
    };
    const std::vector<Stereo> whole = render(kFrames);
    ASSERT_NE(whole[1].left, std::vector<float>(kFrames, 0.0f)) << "the effect ran";
    for (const int maxBlockFrames : {1, 64, 999}) {
        SCOPED_TRACE(maxBlockFrames);
        EXPECT_TRUE(render(maxBlockFrames) == whole);
    }
}

// Set-ups no format can run: a sample rate that is no finite number above 0 (or too
// close to 0 to be a normal one), a largest block beyond what the buffers can be
// sized for. A new instance is refused; a running one refuses the change, keeps the
// set-up it had and sounds as if it had not been asked.
TYPED_TEST_P(BindingConformance, BadSampleRatesAndBlockSizesAreRefused) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct SetUp {
        double sampleRate;
        double maxBlockFrames;
    };
    // Each half that is not refused is the running instance's own.
    constexpr double kRate = 44100.0;
    constexpr int kBlock = 256;
    const SetUp refused[] = {
        {-1.0, kBlock},
        {-48000.0, kBlock},
        {0.0, kBlock},
        {kNaN, kBlock},
        {kInf, kBlock},
        {-kInf, kBlock},
        {std::numeric_limits<double>::denorm_min(), kBlock},  // 0 once the DSP scales it
        {kRate, IPlugProcessor::kMaxBlockFrames + 1.0},
        {kRate, 2147483647.0},
    };
    constexpr int kFrames = 300;
    const Stereo first = TestSignal(kFrames);
    const Stereo second = TestSignal(kFrames, kFrames);
    // What a running instance gives after its set-up was made again unchanged.
    const Stereo expected = [&] {
        TypeParam host;
        EXPECT_TRUE(host.Start(kRate, kBlock));
        TestFixture::Automate(host);
        host.Run(&first, kFrames);
        EXPECT_TRUE(host.SetUpAgain(kRate, kBlock));
        return host.Run(&second, kFrames);
    }();
    for (const SetUp& setUp : refused) {
        SCOPED_TRACE(testing::Message() << "rate " << setUp.sampleRate << ", block " << setUp.maxBlockFrames);
        EXPECT_FALSE(TypeParam().Start(setUp.sampleRate, setUp.maxBlockFrames));

        TypeParam host;
        ASSERT_TRUE(host.Start(kRate, kBlock));
        TestFixture::Automate(host);
        host.Run(&first, kFrames);
        EXPECT_FALSE(host.SetUpAgain(setUp.sampleRate, setUp.maxBlockFrames));
        EXPECT_EQ(host.Plugin().SampleRate(), kRate);
        EXPECT_EQ(host.Plugin().BlockSize(), kBlock);
        EXPECT_TRUE(host.Run(&second, kFrames) == expected);
    }
}

// Inputs the host leaves unconnected are silence, not what an earlier block left in
// the plug-in's buffers.
TYPED_TEST_P(BindingConformance, AnUnconnectedInputIsSilence) {
    constexpr int kFrames = 256;
    const Stereo signal = TestSignal(kFrames);
    const Stereo silence{std::vector<float>(kFrames, 0.0f), std::vector<float>(kFrames, 0.0f)};
    const auto secondBlock = [&](const Stereo* input) {
        TypeParam host;
        EXPECT_TRUE(host.Start(48000.0, kFrames));
        TestFixture::Automate(host);
        host.Run(&signal, kFrames);
        return host.Run(input, kFrames);
    };
    EXPECT_TRUE(secondBlock(nullptr) == secondBlock(&silence));
}

// A host value that is no number changes nothing: the parameter keeps its value, for
// the audio (the block sounds as without it) and outside it (the page hears nothing).
TYPED_TEST_P(BindingConformance, AHostValueThatIsNoNumberChangesNothing) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr int kFrames = 256;
    const Stereo signal = TestSignal(kFrames);
    const auto render = [&](bool withNaN) {
        TypeParam host;
        EXPECT_TRUE(host.Start(48000.0, kFrames));
        TestFixture::Automate(host);
        host.Run(&signal, kFrames);
        if (withNaN) host.Automate(kParamMix, kNaN);
        const Stereo output = host.Run(&signal, kFrames);
        EXPECT_EQ(host.Plugin().GetParam(kParamMix)->GetValue(), 90.0);
        return output;
    };
    EXPECT_TRUE(render(true) == render(false));

    TypeParam host;
    ASSERT_TRUE(host.Start(48000.0, 512));
    const double volume = host.Plugin().GetParam(kParamVolume)->GetValue();
    host.HostEdits(kParamVolume, kNaN);
    EXPECT_EQ(host.Plugin().GetParam(kParamVolume)->GetValue(), volume);
    EXPECT_TRUE(host.Plugin().pageLog.empty());
}

// Values a host hands inside a block: the last one it gives a parameter counts, from
// the block's start, whatever offsets they carry (out of order, beyond the block);
// a value under an ID that names no parameter changes nothing.
TYPED_TEST_P(BindingConformance, TheLastValueOfABlockCountsAndUnknownIdsNothing) {
    constexpr int kFrames = 300;
    const Stereo signal = TestSignal(kFrames);
    const auto render = [&](auto&& deliver) {
        TypeParam host;
        EXPECT_TRUE(host.Start(48000.0, kFrames));
        TestFixture::Automate(host);
        host.Run(&signal, kFrames);
        deliver(host);
        return host.Run(&signal, kFrames);
    };
    const Stereo expected = render([](TypeParam& host) { host.Automate(kParamMix, 40.0); });
    if constexpr (HostsTimedValues<TypeParam>) {
        EXPECT_TRUE(render([](TypeParam& host) {
                        host.AutomateAt(kParamMix, 20.0, 200);
                        host.AutomateAt(kParamMix, 70.0, 10);           // before the one above
                        host.AutomateAt(kParamMix, 40.0, kFrames * 4);  // beyond the block
                    }) == expected);
    }
    if constexpr (HostsValuesById<TypeParam>) {
        EXPECT_TRUE(render([](TypeParam& host) {
                        host.AutomateId(uint32_t{77}, 0.25);
                        host.Automate(kParamMix, 40.0);
                        host.AutomateId(uint32_t{0xFFFFFFFF}, 0.75);
                    }) == expected);
    }
    if constexpr (!HostsTimedValues<TypeParam> && !HostsValuesById<TypeParam>)
        GTEST_SKIP() << "this format's hosts hand one value per parameter and block";
}

REGISTER_TYPED_TEST_SUITE_P(BindingConformance, EditorEditsReachTheHostInPairsWithValuesItCanRecord,
                            EditorResizeAsksTheHostOnlyForANewSize, AHostValueReachesThePage,
                            ALongBlockIsTheSameAudioInStretches, BadSampleRatesAndBlockSizesAreRefused,
                            AnUnconnectedInputIsSilence, AHostValueThatIsNoNumberChangesNothing,
                            TheLastValueOfABlockCountsAndUnknownIdsNothing);

}  // namespace cranzel::test
