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
#include "field_list.h"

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

// Every field of CrusherVoice in declaration order, complete by construction (field_list.h).
inline constexpr auto kVoiceFields =
    std::make_tuple(CRANZEL_FIELD(CrusherVoice, sampleRate), CRANZEL_FIELD(CrusherVoice, bitsTarget),
                    CRANZEL_FIELD(CrusherVoice, bitsSmoothed), CRANZEL_FIELD(CrusherVoice, holdTarget),
                    CRANZEL_FIELD(CrusherVoice, holdSmoothed), CRANZEL_FIELD(CrusherVoice, gateRateTarget),
                    CRANZEL_FIELD(CrusherVoice, gateRateSmoothed), CRANZEL_FIELD(CrusherVoice, mixTarget),
                    CRANZEL_FIELD(CrusherVoice, mixSmoothed), CRANZEL_FIELD(CrusherVoice, holdCounter),
                    CRANZEL_FIELD(CrusherVoice, heldLeft), CRANZEL_FIELD(CrusherVoice, heldRight),
                    CRANZEL_FIELD(CrusherVoice, gatePhase));
static_assert(FieldsCover<CrusherVoice>(kVoiceFields), "kVoiceFields must list every field of CrusherVoice, in order");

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
