#pragma once
// Fast forms of the few library calls the crusher voice makes per sample, each
// returning exactly what the library call returns for every argument.
//
// Why they are exact:
//   - Halves-away rounding: below 2^23 (float) or 2^52 (double) the integer
//     conversion truncates exactly, the remainder x - trunc(x) is exact, and one
//     step of +-1 where |remainder| >= 0.5 is the rounded value; copysign restores
//     the sign of a zero result (round(-0.3) is -0.0). Larger magnitudes are
//     already whole (or inf/NaN) and go to the library.
//   - fmod(x, 1.0) equals x - floor(x) for x >= 0, and floor is the truncation
//     there; negative, huge and NaN arguments go to the library.
//   - 2^n for a whole n is exact in float and in double, and dividing by a power
//     of two equals multiplying by its exact reciprocal: both are the correctly
//     rounded value of the same real number.
// The effect tests compare each against the library on boundary and random inputs.
//
// The library calls themselves are kept out of line and marked cold: a call inside a
// hot loop makes the compiler keep the loop's floating-point values in memory across
// it, which costs more than the call ever would.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace cranzel::exact {

// [any thread] The library calls behind the fast forms, for the arguments they leave.
[[gnu::cold, gnu::noinline]] inline float LibraryRound(float x) noexcept { return std::round(x); }
[[gnu::cold, gnu::noinline]] inline double LibraryRound(double x) noexcept { return std::round(x); }
[[gnu::cold, gnu::noinline]] inline double LibraryFmodOne(double x) noexcept { return std::fmod(x, 1.0); }
[[gnu::cold, gnu::noinline]] inline float LibraryPowerOfTwo(float x) noexcept { return std::pow(2.0f, x); }

namespace detail {
// Halves away from zero for |x| below `exactBelow`, where the conversion to `Whole`
// truncates exactly; the library beyond.
template <typename Float, typename Whole>
inline Float RoundHalfAwayBelow(Float x, Float exactBelow) noexcept {
    if (std::fabs(x) < exactBelow) [[likely]] {
        const auto truncated = static_cast<Float>(static_cast<Whole>(x));
        const Float remainder = x - truncated;
        const Float up = remainder >= Float{0.5} ? Float{1} : Float{0};
        const Float down = remainder <= Float{-0.5} ? Float{1} : Float{0};
        return std::copysign((truncated + up) - down, x);
    }
    return LibraryRound(x);
}
}  // namespace detail

// [any thread] roundf and round: halves away from zero.
inline float RoundHalfAway(float x) noexcept { return detail::RoundHalfAwayBelow<float, int32_t>(x, 0x1p23f); }
inline double RoundHalfAway(double x) noexcept { return detail::RoundHalfAwayBelow<double, int64_t>(x, 0x1p52); }

// [any thread] fmod(x, 1.0).
inline double FractionalPart(double x) noexcept {
    if (x >= 0.0 && x < 0x1p52) [[likely]]
        return x - static_cast<double>(static_cast<int64_t>(x));
    return LibraryFmodOne(x);
}

// 2^n widened from the float power, and its reciprocal, for the whole n a bit depth
// can round to and well beyond.
struct PowerOfTwo {
    double value;
    double reciprocal;
};

inline constexpr int kMaxTabledPower = 32;

inline constexpr std::array<PowerOfTwo, kMaxTabledPower + 1> kPowersOfTwo = [] {
    std::array<PowerOfTwo, kMaxTabledPower + 1> table{};
    double value = 1.0;
    double reciprocal = 1.0;
    for (PowerOfTwo& entry : table) {
        entry = {value, reciprocal};
        value *= 2.0;
        reciprocal *= 0.5;
    }
    return table;
}();

}  // namespace cranzel::exact
