#pragma once
// Shared pieces of the effect tests: the five parameters as the plug-in builds them,
// bit-for-bit comparisons with readable failures, voices held at fixed controls and
// test signals.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "effect/crusher_voice.h"
#include "framework/param.h"
#include "effect_params.h"

namespace cranzel::test {

inline std::string Hex(double x) {
    char text[64];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

inline bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
inline bool SameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// Equal bit patterns: stricter than ==, it tells -0.0 from +0.0 and compares NaNs.
inline ::testing::AssertionResult SameSamples(std::span<const double> shipped, std::span<const double> literal) {
    if (shipped.size() != literal.size()) return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < shipped.size(); ++i)
        if (!SameBits(shipped[i], literal[i]))
            return ::testing::AssertionFailure()
                   << "frame " << i << ": shipped " << Hex(shipped[i]) << ", literal " << Hex(literal[i]);
    return ::testing::AssertionSuccess();
}

// One field of CrusherVoice for the comparisons: its name, where it lies and how to reach it.
template <auto Member>
struct VoiceField;
template <typename T, T CrusherVoice::*Member>
struct VoiceField<Member> {
    using Type = T;
    const char* name;
    std::size_t offset;
    static const T& Of(const CrusherVoice& voice) { return voice.*Member; }
};
#define CRANZEL_VOICE_FIELD(member) \
    VoiceField<&CrusherVoice::member> { #member, offsetof(CrusherVoice, member) }

// Every field of CrusherVoice in declaration order. The static_assert below fails when
// a field is added, removed or reordered without this list following, so a comparison
// over it is complete by construction.
inline constexpr auto kVoiceFields =
    std::make_tuple(CRANZEL_VOICE_FIELD(sampleRate), CRANZEL_VOICE_FIELD(bitsTarget), CRANZEL_VOICE_FIELD(bitsSmoothed),
                    CRANZEL_VOICE_FIELD(holdTarget), CRANZEL_VOICE_FIELD(holdSmoothed),
                    CRANZEL_VOICE_FIELD(gateRateTarget), CRANZEL_VOICE_FIELD(gateRateSmoothed),
                    CRANZEL_VOICE_FIELD(mixTarget), CRANZEL_VOICE_FIELD(mixSmoothed), CRANZEL_VOICE_FIELD(holdCounter),
                    CRANZEL_VOICE_FIELD(heldLeft), CRANZEL_VOICE_FIELD(heldRight), CRANZEL_VOICE_FIELD(gatePhase));
#undef CRANZEL_VOICE_FIELD

// True when the fields follow each other with no room between them but alignment
// padding, and the last one ends where the struct does.
constexpr bool VoiceFieldsCoverTheVoice() {
    std::size_t end = 0;
    bool tiled = true;
    std::apply(
        [&](const auto&... field) {
            auto step = [&](const auto& f) {
                using Type = typename std::remove_cvref_t<decltype(f)>::Type;
                const std::size_t aligned = (end + alignof(Type) - 1) / alignof(Type) * alignof(Type);
                tiled = tiled && f.offset == aligned;
                end = f.offset + sizeof(Type);
            };
            (step(field), ...);
        },
        kVoiceFields);
    return tiled &&
           (end + alignof(CrusherVoice) - 1) / alignof(CrusherVoice) * alignof(CrusherVoice) == sizeof(CrusherVoice);
}
static_assert(std::is_standard_layout_v<CrusherVoice>);
static_assert(VoiceFieldsCoverTheVoice(), "kVoiceFields must list every field of CrusherVoice, in order");

// Every field bit for bit; a failure names each field that differs.
inline ::testing::AssertionResult SameVoice(const CrusherVoice& a, const CrusherVoice& b) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    auto check = [&](const auto& field) {
        const auto& x = field.Of(a);
        const auto& y = field.Of(b);
        using Type = std::remove_cvref_t<decltype(x)>;
        bool equal;
        if constexpr (std::is_integral_v<Type>) {
            equal = x == y;
        } else {
            equal = SameBits(x, y);
        }
        if (equal) return;
        if (same) result = ::testing::AssertionFailure();
        same = false;
        result << field.name << ": ";
        if constexpr (std::is_integral_v<Type>) {
            result << x << " vs " << y << "; ";
        } else {
            result << Hex(static_cast<double>(x)) << " vs " << Hex(static_cast<double>(y)) << "; ";
        }
    };
    std::apply([&](const auto&... field) { (check(field), ...); }, kVoiceFields);
    return result;
}

// A voice whose controls sit exactly at the given values (nothing left to smooth),
// freshly reset.
inline CrusherVoice HeldVoice(float bits, float hold, float gateRate, float mix, double sampleRate = 48000.0) {
    CrusherVoice v;
    v.SetTargets(bits, hold, gateRate, mix);
    v.bitsSmoothed = bits;
    v.holdSmoothed = hold;
    v.gateRateSmoothed = gateRate;
    v.mixSmoothed = mix;
    v.Reset(sampleRate);
    return v;
}

// Test audio: mostly ordinary samples, with the values that find rounding faults
// mixed in (exact halves of quantisation steps, signed zeros, out-of-range and
// non-finite samples) when `hostile` is set.
class SignalSource {
public:
    explicit SignalSource(uint64_t seed) : rng_(seed) {}

    double Next(bool hostile) {
        if (!hostile) return Uniform(-1.2, 1.2);
        switch (Pick(16)) {
            case 0: {  // the exact middle between two levels of some bit depth
                const int bits = Pick(18);
                const double levels = std::ldexp(1.0, bits);
                return (std::floor(Uniform(-levels, levels)) + 0.5) / levels;
            }
            case 1: return Pick(2) ? 0.0 : -0.0;
            case 2: return Uniform(-1e6, 1e6);
            case 3: return Pick(2) ? 1e-310 : -1e-310;
            case 4: return Pick(4) == 0 ? (Pick(2) ? INFINITY : -INFINITY) : Uniform(-4.0, 4.0);
            case 5: return Pick(8) == 0 ? NAN : Uniform(-1.0, 1.0);
            default: return Uniform(-1.2, 1.2);
        }
    }

    void Fill(std::vector<double>& buffer, bool hostile) {
        for (double& sample : buffer) sample = Next(hostile);
    }

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng_); }
    float UniformF(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
    int Pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(rng_); }
    std::mt19937_64& Engine() { return rng_; }

private:
    std::mt19937_64 rng_;
};

}  // namespace cranzel::test
