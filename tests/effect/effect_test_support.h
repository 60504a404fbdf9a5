#pragma once
// Shared pieces of the effect tests: the five parameters as the plug-in builds them,
// bit-for-bit comparisons with readable failures, and test signals.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "effect/cranzel_definition.h"
#include "effect/cranzel_dsp.h"
#include "effect/crusher_voice.h"
#include "framework/param.h"

namespace cranzel::test {

// Real parameter objects initialised from the plug-in's table.
class TestParams {
public:
    TestParams() {
        auto paramAt = [this](int index) { return &params_[static_cast<std::size_t>(index)]; };
        InitCranzelParams(paramAt);
        refs_ = CollectBlockParams(paramAt);
    }
    IParam& operator[](int index) { return params_[static_cast<std::size_t>(index)]; }
    void Set(int index, double value) { params_[static_cast<std::size_t>(index)].SetValue(value); }
    CranzelDsp::BlockParams View() const { return CranzelDsp::BlockParams(refs_); }

private:
    std::array<IParam, kNumParams> params_;
    BlockParamRefs refs_{};
};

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

inline ::testing::AssertionResult SameVoice(const CrusherVoice& a, const CrusherVoice& b) {
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    bool same = true;
    auto check = [&](const char* name, auto x, auto y) {
        if (!SameBits(x, y)) {
            if (same) result = ::testing::AssertionFailure();
            same = false;
            result << name << ": " << Hex(static_cast<double>(x)) << " vs " << Hex(static_cast<double>(y)) << "; ";
        }
    };
    check("sampleRate", a.sampleRate, b.sampleRate);
    check("bitsTarget", a.bitsTarget, b.bitsTarget);
    check("bitsSmoothed", a.bitsSmoothed, b.bitsSmoothed);
    check("holdTarget", a.holdTarget, b.holdTarget);
    check("holdSmoothed", a.holdSmoothed, b.holdSmoothed);
    check("gateRateTarget", a.gateRateTarget, b.gateRateTarget);
    check("gateRateSmoothed", a.gateRateSmoothed, b.gateRateSmoothed);
    check("mixTarget", a.mixTarget, b.mixTarget);
    check("mixSmoothed", a.mixSmoothed, b.mixSmoothed);
    check("heldLeft", a.heldLeft, b.heldLeft);
    check("heldRight", a.heldRight, b.heldRight);
    check("gatePhase", a.gatePhase, b.gatePhase);
    if (a.holdCounter != b.holdCounter) {
        if (same) result = ::testing::AssertionFailure();
        same = false;
        result << "holdCounter: " << a.holdCounter << " vs " << b.holdCounter;
    }
    return result;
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
