// The built Cranzel.clap as a CLAP host meets it: its one export, its descriptor, its
// parameters and texts, its state, and its samples beside the VST 3 module's, bit for
// bit, when both formats hand the same values at the same block starts.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "clap_instance.h"
#include "clap_module.h"
#include "effect_instance.h"
#include "host_application.h"
#include "parameter_changes.h"
#include "vst3_module.h"

namespace cranzel::test {
namespace {
namespace Vst = Steinberg::Vst;

// Loads the built CLAP module and checks it through the host support: descriptor, parameters, text
// conversion, sound and state. The sound test renders one signal with the same parameter moves
// through the VST 3 module and the CLAP module and compares the floats bit by bit. The state tests
// save and load through streams that move a few bytes a call, so the plug-in has to cope with
// partial reads and writes. In each test the module is declared before its instances, so the
// instances are destroyed while it is still held.
std::unique_ptr<host::ClapModule> LoadClap() {
    std::string error;
    auto module = host::ClapModule::Load(CRANZEL_CLAP_MODULE, error);
    EXPECT_TRUE(module) << error;
    return module;
}

// The plug-in is created through the module's own factory, using the id of its first descriptor.
// The lambda refers to the module, so the module must outlive the call, and the callers keep it
// for as long as the instance.
std::unique_ptr<host::ClapInstance> Instantiate(const host::ClapModule& module) {
    std::string error;
    auto instance = host::ClapInstance::Make(
        [&module](const clap_host_t* host) {
            return module.Factory().create_plugin(&module.Factory(), host, module.FirstDescriptor()->id);
        },
        {}, error);
    EXPECT_TRUE(instance) << error;
    return instance;
}

TEST(ClapModule, DescribesTheOnePlugIn) {
    auto module = LoadClap();
    ASSERT_TRUE(module);
    const clap_plugin_factory_t& factory = module->Factory();
    ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
    // Index 1 is just past the only plug-in, and the factory answers null for it.
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    const clap_plugin_descriptor_t* descriptor = factory.get_plugin_descriptor(&factory, 0);
    ASSERT_TRUE(descriptor);
    EXPECT_STREQ(descriptor->id, "orlinvex.cranzel");
    EXPECT_STREQ(descriptor->name, "CRANZEL");
    EXPECT_STREQ(descriptor->vendor, "orlinvex");
    EXPECT_STREQ(descriptor->version, "1.0.0");
    std::vector<std::string> features;
    // The feature list has no length of its own; a null pointer ends it.
    for (const char* const* f = descriptor->features; *f; ++f) features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "stereo", "distortion"}));
    EXPECT_EQ(module->Entry().get_factory("clap.no-such-factory"), nullptr);
    // A host with nothing but its version filled in is enough here, because the unknown id has to
    // be refused.
    clap_host_t host{};
    host.clap_version = CLAP_VERSION;
    EXPECT_EQ(factory.create_plugin(&factory, &host, "orlinvex.other"), nullptr);
}

TEST(ClapModule, ShowsTheFiveParametersAndTheBypass) {
    auto module = LoadClap();
    ASSERT_TRUE(module);
    auto instance = Instantiate(*module);
    ASSERT_TRUE(instance);
    const std::vector<host::ClapParamInfo> params = instance->Parameters();
    ASSERT_EQ(params.size(), 6u);
    const char* const names[] = {"Resolution", "Downsample", "Gate Rate", "Mix", "Volume"};
    const double defaults[] = {50.0, 50.0, 0.0, 50.0, 100.0};
    for (uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        // The five sound parameters use their index as id, and the VST 3 rendering below addresses
        // them by the same numbers.
        EXPECT_EQ(params[i].id, i);
        EXPECT_EQ(params[i].name, names[i]);
        EXPECT_EQ(params[i].flags, uint32_t{CLAP_PARAM_IS_AUTOMATABLE});
        EXPECT_EQ(params[i].minValue, 0.0);
        EXPECT_EQ(params[i].maxValue, 100.0);
        EXPECT_EQ(params[i].defaultValue, defaults[i]);
        EXPECT_EQ(instance->Value(i), defaults[i]);
    }
    // The bypass is listed sixth but its id is 0x10000, not 5, which is why asking for the value
    // of id 5 at the end gives nothing.
    EXPECT_EQ(params[5].id, 0x10000u);
    EXPECT_EQ(params[5].name, "Bypass");
    EXPECT_EQ(params[5].flags, uint32_t{CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_AUTOMATABLE});
    EXPECT_EQ(instance->Value(0x10000), 0.0);
    EXPECT_EQ(instance->Value(5), std::nullopt);
}

// Value and text both ways: the framework's display text with the unit, numbers read
// at the text's start, and text that holds no value refused rather than taken as 0.
TEST(ClapModule, TurnsValuesIntoTextAndBack) {
    auto module = LoadClap();
    ASSERT_TRUE(module);
    auto instance = Instantiate(*module);
    ASSERT_TRUE(instance);
    // The number of decimals depends on the parameter: Mix shows two, Volume shows one at 100.
    EXPECT_EQ(instance->ValueText(3, 35.0), "35.00 %");
    EXPECT_EQ(instance->ValueText(4, 100.0), "100.0 %");
    // A value out of range is limited before it is written, so 250 reads as 100, while NaN on the
    // next line is refused.
    EXPECT_EQ(instance->ValueText(3, 250.0), "100.00 %");
    EXPECT_EQ(instance->ValueText(3, std::nan("")), "<refused>");
    EXPECT_EQ(instance->ValueText(9, 1.0), "<refused>");
    EXPECT_EQ(instance->ValueText(0x10000, 0.0), "off");
    EXPECT_EQ(instance->ValueText(0x10000, 1.0), "on");
    EXPECT_EQ(instance->TextValue(3, "35.00 %"), 35.0);
    EXPECT_EQ(instance->TextValue(3, " 12.5"), 12.5);
    // Text is limited in the same way: 1e9 is a valid number and comes back as the maximum, 100.
    EXPECT_EQ(instance->TextValue(3, "1e9"), 100.0);
    EXPECT_EQ(instance->TextValue(3, "abc"), std::nullopt);
    EXPECT_EQ(instance->TextValue(3, ""), std::nullopt);
    EXPECT_EQ(instance->TextValue(3, "nan"), std::nullopt);
    EXPECT_EQ(instance->TextValue(9, "1"), std::nullopt);
    EXPECT_EQ(instance->TextValue(0x10000, "on"), 1.0);
    EXPECT_EQ(instance->TextValue(0x10000, "0"), 0.0);
    EXPECT_EQ(instance->TextValue(0x10000, "maybe"), std::nullopt);
    // Four bytes hold three characters and the terminator, so "35.00 %" is cut to "35." and the
    // call still succeeds. With a size of 0 there is no room even for the terminator, and the call
    // fails.
    char tiny[4];
    const clap_plugin_params_t* params = instance->Params();
    ASSERT_TRUE(params->value_to_text(instance->Plugin(), 3, 35.0, tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "35.");
    EXPECT_FALSE(params->value_to_text(instance->Plugin(), 3, 35.0, tiny, 0));
}

// ---- The same audio as the VST 3 module ------------------------------------------------------

constexpr double kRate = 48000.0;

// Each block's values, as normalized positions: a VST 3 host hands them at the block's
// start, a CLAP host their plain values at frame 0.
double Position(int block, int param) { return static_cast<double>((block * 7 + param * 5) % 17) / 16.0; }

// The amplitudes add up to 1.1, so the signal may go beyond full scale. The channel number shifts
// the first sine and doubles the frequency of the second, so left and right differ and swapped
// channels would show.
std::vector<float> Signal(int frames, int channel) {
    std::vector<float> out(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<float>(0.8 * std::sin(0.021 * i + channel) + 0.3 * std::sin(1.3 * i * (channel + 1)));
    return out;
}

struct Rendered {
    std::vector<float> left, right;
};

// Renders the given number of blocks through the VST 3 module into one continuous buffer.
// RenderClap must keep to the same signal, values and block positions, or the comparison means
// nothing; a change to one belongs in the other.
Rendered RenderVst3(int block, int blocks) {
    std::string error;
    auto module = host::Vst3Module::Load(CRANZEL_BUNDLE_DIR, error);
    EXPECT_TRUE(module) << error;
    auto context = host::MakeHostObject<host::HostApplication>("cranzel-test");
    auto effect = host::EffectInstance::Create(*module, context, error);
    EXPECT_TRUE(effect) << error;
    EXPECT_TRUE(effect->Start(kRate, block, Vst::kRealtime, error)) << error;
    const int frames = block * blocks;
    const std::vector<float> inL = Signal(frames, 0), inR = Signal(frames, 1);
    Rendered out{std::vector<float>(static_cast<std::size_t>(frames)),
                 std::vector<float>(static_cast<std::size_t>(frames))};
    for (int b = 0; b < blocks; ++b) {
        auto changes = host::MakeHostObject<host::ParameterChanges>();
        // Position(2, 1) is (14 + 5) % 17 / 16 = 0.125; the CLAP side sends 12.5 for the same
        // block and parameter. The remainder runs from 0 to 16, so positions stay within 0 and 1,
        // both ends included.
        for (int p = 0; p < 5; ++p) changes->Add(static_cast<Vst::ParamID>(p), 0, Position(b, p));
        // With 8 blocks the bypass goes on at block 4 and off at block 6, so blocks 4 and 5 are
        // bypassed and the return from bypass is compared as well.
        if (b == blocks / 2) changes->Add(0x10000, 0, 1.0);  // bypassed for a while
        if (b == blocks / 2 + 2) changes->Add(0x10000, 0, 0.0);
        const std::size_t at = static_cast<std::size_t>(b * block);
        float* inputs[] = {const_cast<float*>(inL.data() + at), const_cast<float*>(inR.data() + at)};
        float* outputs[] = {out.left.data() + at, out.right.data() + at};
        EXPECT_TRUE(effect->Process(inputs, outputs, block, changes));
    }
    effect->Stop();
    return out;
}

// The CLAP counterpart of RenderVst3. The instance is activated with the block size as its maximum
// and started before the first block is processed.
Rendered RenderClap(int block, int blocks) {
    auto module = LoadClap();
    auto instance = Instantiate(*module);
    EXPECT_TRUE(instance->Activate(kRate, 1, static_cast<uint32_t>(block)));
    EXPECT_TRUE(instance->StartProcessing());
    const std::vector<host::ClapParamInfo> params = instance->Parameters();
    const int frames = block * blocks;
    const std::vector<float> inL = Signal(frames, 0), inR = Signal(frames, 1);
    Rendered out{std::vector<float>(static_cast<std::size_t>(frames)),
                 std::vector<float>(static_cast<std::size_t>(frames))};
    for (int b = 0; b < blocks; ++b) {
        std::vector<host::ClapParamEvent> events;
        for (int p = 0; p < 5; ++p) {
            // The range comes from the module's own parameter list, so the plain value follows
            // what the plug-in declares.
            const host::ClapParamInfo& info = params[static_cast<std::size_t>(p)];
            // A host's linear knob: the plain value of the position.
            events.push_back({info.id, 0, (info.maxValue - info.minValue) * Position(b, p) + info.minValue});
        }
        if (b == blocks / 2) events.push_back({0x10000, 0, 1.0});
        if (b == blocks / 2 + 2) events.push_back({0x10000, 0, 0.0});
        const std::size_t at = static_cast<std::size_t>(b * block);
        const float* inputs[] = {inL.data() + at, inR.data() + at};
        float* outputs[] = {out.left.data() + at, out.right.data() + at};
        EXPECT_TRUE(instance->ProcessStereo(inputs, outputs, static_cast<uint32_t>(block), events));
    }
    return out;
}

// Compares bit patterns because == on floats would take 0.0 and -0.0 as equal and a NaN as
// different from itself.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::bit_cast<uint32_t>(a[i]) != std::bit_cast<uint32_t>(b[i])) return false;
    return true;
}

TEST(ClapModule, SoundsBitForBitAsTheVst3Module) {
    for (const int block : {1, 64, 512, 1000}) {
        SCOPED_TRACE(block);
        // At least 8 blocks, so that the bypass, switched off at blocks / 2 + 2, ends before the
        // rendering does. A block of 64 gives 64 blocks; a block of 1000 would give only 4 and is
        // raised to 8.
        const int blocks = std::max(8, 4096 / block);
        const Rendered vst3 = RenderVst3(block, blocks);
        const Rendered clap = RenderClap(block, blocks);
        EXPECT_TRUE(SameBits(clap.left, vst3.left));
        EXPECT_TRUE(SameBits(clap.right, vst3.right));
        // Two silent renderings would match each other too, so the output must also hold something
        // other than zeros.
        EXPECT_NE(clap.left, std::vector<float>(clap.left.size(), 0.0f)) << "the effect ran";
    }
}

// ---- State ------------------------------------------------------------------------------

TEST(ClapModule, StateIsTheVst3BytesAndComesBackWithTheSameSound) {
    auto module = LoadClap();
    ASSERT_TRUE(module);
    auto first = Instantiate(*module);
    ASSERT_TRUE(first->Activate(kRate, 1, 256) && first->StartProcessing());
    // Each value differs from its default, so a state that was not really loaded cannot pass for
    // one that was.
    const host::ClapParamEvent settings[] = {{0, 0, 35.0}, {1, 0, 23.0}, {2, 0, 60.0},
                                             {3, 0, 90.0}, {4, 0, 80.0}, {0x10000, 0, 1.0}};
    std::vector<float> silence(256), out(256);
    const float* inputs[] = {silence.data(), silence.data()};
    float* outputs[] = {out.data(), out.data()};
    // The settings travel as events with this block; the audio does not matter, so both channels
    // share one buffer.
    ASSERT_TRUE(first->ProcessStereo(inputs, outputs, 256, settings));
    // Written through a stream that takes one byte a call.
    const auto bytes = first->SaveState(1);
    ASSERT_TRUE(bytes);
    std::vector<uint8_t> expected;
    // The expected layout is five doubles in id order and then the bypass as four bytes, low byte
    // first: 5 * 8 + 4 = 44 bytes.
    for (const double value : {35.0, 23.0, 60.0, 90.0, 80.0}) {
        const auto* raw = reinterpret_cast<const uint8_t*>(&value);
        expected.insert(expected.end(), raw, raw + sizeof value);
    }
    expected.insert(expected.end(), {1, 0, 0, 0});
    EXPECT_EQ(*bytes, expected);

    // Read through a stream that hands three bytes a call.
    auto second = Instantiate(*module);
    // Three bytes a call do not divide the 8 of a double, so values are split across reads and
    // have to be put together. The instance has not been activated yet; loading must work without
    // that.
    ASSERT_TRUE(second->LoadState(*bytes, 3));
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(second->Value(i), settings[i].value);
    EXPECT_EQ(second->Value(0x10000), 1.0);
    // Loading changes values behind the host's back, so the host must be told once to read them
    // again.
    EXPECT_EQ(second->ValueRescans(), 1);
    EXPECT_EQ(second->SaveState(), bytes);

    // The same sound from both, bypass off again.
    const host::ClapParamEvent on = {0x10000, 0, 0.0};
    // The first instance already has a bypassed block of silence behind it and the second has
    // none, yet the same bits are expected from both.
    ASSERT_TRUE(second->Activate(kRate, 1, 256) && second->StartProcessing());
    const std::vector<float> inL = Signal(256, 0), inR = Signal(256, 1);
    const float* signal[] = {inL.data(), inR.data()};
    std::vector<float> a(256), b(256), c(256), d(256);
    float* outA[] = {a.data(), b.data()};
    float* outB[] = {c.data(), d.data()};
    ASSERT_TRUE(first->ProcessStereo(signal, outA, 256, {&on, 1}));
    ASSERT_TRUE(second->ProcessStereo(signal, outB, 256, {&on, 1}));
    EXPECT_TRUE(SameBits(a, c) && SameBits(b, d));
}

// Streams that hold no state of this plug-in: refused, the values complete in them kept
// as the chunk reader sets them, the bypass untouched; a stream that fails changes nothing.
TEST(ClapModule, StreamsThatHoldNoStateAreRefused) {
    auto module = LoadClap();
    ASSERT_TRUE(module);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        double resolution;  // after the refusal
    };
    // Forty zero bytes are the five doubles without the bypass flag; the first is then set to 12
    // so that a kept Resolution can be told from the default 50.
    std::vector<uint8_t> paramsOnly(40, 0);
    const double twelve = 12.0;
    std::memcpy(paramsOnly.data(), &twelve, sizeof twelve);
    // Twenty bytes hold two whole doubles and half of the third, so Resolution is complete
    // although the chunk is not.
    std::vector<uint8_t> shortChunk(paramsOnly.begin(), paramsOnly.begin() + 20);
    const Case cases[] = {
        {"nothing", {}, 50.0},
        {"a few bytes", {'X', 'M', 'L'}, 50.0},
        {"half a chunk", shortChunk, 12.0},
        {"no bypass flag", paramsOnly, 12.0},
        {"a bypass flag cut short",
         [&] {
             // 42 of the 44 bytes: the flag has begun but is not complete, and the bypass must
             // stay off although its first byte is 1.
             auto b = paramsOnly;
             b.insert(b.end(), {1, 0});
             return b;
         }(),
         12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case, so that 50 means untouched and not left over from the case
        // before.
        auto instance = Instantiate(*module);
        EXPECT_FALSE(instance->LoadState(c.bytes, 7));
        EXPECT_EQ(instance->Value(0), c.resolution);
        EXPECT_EQ(instance->Value(0x10000), 0.0);
    }
    auto instance = Instantiate(*module);
    const auto* state = instance->PluginExtension<clap_plugin_state_t>(CLAP_EXT_STATE);
    // A negative result is a read error, not the end of the stream; the load fails and Resolution
    // keeps its default.
    clap_istream_t failing{nullptr, [](const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(state->load(instance->Plugin(), &failing));
    EXPECT_EQ(instance->Value(0), 50.0);
    // A stream that accepts zero bytes makes no progress, so saving has to give up and report
    // failure instead of trying again for ever.
    clap_ostream_t full{nullptr, [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; }};
    EXPECT_FALSE(state->save(instance->Plugin(), &full));
}

}  // namespace
}  // namespace cranzel::test
