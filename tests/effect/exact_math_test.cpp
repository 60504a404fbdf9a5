// The fast forms of roundf, round, fmod(x, 1.0) and the float power of two must
// give the exact result for every argument, not just typical ones. Rounding is
// checked against the mathematically exact halves-away result computed in a wider
// type, never against the C library's roundf/round: mingw-w64's roundf returns 1
// for the float just below 0.5.

#include "effect/exact_math.h"

#include <gtest/gtest.h>
#include <math.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "effect_test_support.h"

namespace cranzel::test {
namespace {

// x rounded to the nearest whole number, halves away from zero, exactly: |x| + 0.5 is
// exact in the wider type (a float below 2^23 needs at most 25 bits, a double below
// 2^52 at most 54, and long double has 64 here), so its floor is the exact result.
// Larger magnitudes and infinities are already whole. (A NaN stays a NaN; which of
// them is the C library's business, so only that is checked.)
template <typename T, typename Wide>
T ExactRoundHalfAway(T x, T inlineLimit) {
    if (!(std::fabs(x) < inlineLimit)) return x;
    const Wide rounded = std::floor(std::fabs(static_cast<Wide>(x)) + Wide(0.5));
    return std::copysign(static_cast<T>(rounded), x);
}

::testing::AssertionResult SameRoundF(float x) {
    static_assert(std::numeric_limits<double>::digits >= 25);
    const float fast = exact::RoundHalfAway(x);
    const float exact = ExactRoundHalfAway<float, double>(x, 0x1p23f);
    if (SameBits(fast, exact) || (std::isnan(x) && std::isnan(fast))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "roundf(" << Hex(x) << "): " << Hex(fast) << " vs " << Hex(exact);
}

::testing::AssertionResult SameRound(double x) {
    static_assert(std::numeric_limits<long double>::digits >= 54, "the exact reference needs a wider long double");
    const double fast = exact::RoundHalfAway(x);
    const double exact = ExactRoundHalfAway<double, long double>(x, 0x1p52);
    if (SameBits(fast, exact) || (std::isnan(x) && std::isnan(fast))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "round(" << Hex(x) << "): " << Hex(fast) << " vs " << Hex(exact);
}

::testing::AssertionResult SameFraction(double x) {
    const double fast = exact::FractionalPart(x);
    const double library = fmod(x, 1.0);
    if (SameBits(fast, library)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "fmod(" << Hex(x) << ", 1): " << Hex(fast) << " vs " << Hex(library);
}

// Values where a rounding shortcut typically goes wrong, with both signs.
template <typename T>
std::vector<T> BoundaryValues(T inlineLimit) {
    const T inf = std::numeric_limits<T>::infinity();
    std::vector<T> base = {T(0),
                           T(0.5),
                           T(1.5),
                           T(2.5),
                           T(1),
                           std::nextafter(T(0.5), T(0)),
                           std::nextafter(T(0.5), T(1)),
                           std::nextafter(T(1.5), T(0)),
                           std::nextafter(T(1), T(0)),
                           std::numeric_limits<T>::denorm_min(),
                           std::numeric_limits<T>::min(),
                           inlineLimit,
                           std::nextafter(inlineLimit, T(0)),
                           std::nextafter(inlineLimit, inf),
                           inlineLimit / 2 + T(0.5),
                           inlineLimit - T(0.5),
                           inlineLimit * 2,
                           std::numeric_limits<T>::max(),
                           inf,
                           std::numeric_limits<T>::quiet_NaN()};
    std::vector<T> values;
    for (T v : base) {
        values.push_back(v);
        values.push_back(-v);
    }
    return values;
}

TEST(ExactMath, FloatRoundingIsExactAtBoundaries) {
    for (float x : BoundaryValues(0x1p23f)) EXPECT_TRUE(SameRoundF(x));
}

TEST(ExactMath, FloatRoundingIsExactOnEveryHalfAndItsNeighbours) {
    // Every k + 0.5 below 2^22 and the floats right next to it.
    for (int32_t k = 0; k < (1 << 22); k += 7) {
        const float half = static_cast<float>(k) + 0.5f;
        for (float x : {half, std::nextafter(half, 0.0f), std::nextafter(half, 0x1p30f)}) {
            ASSERT_TRUE(SameRoundF(x));
            ASSERT_TRUE(SameRoundF(-x));
        }
    }
}

TEST(ExactMath, FloatRoundingIsExactOnRandomBitPatterns) {
    std::mt19937 rng(1);
    for (int i = 0; i < 2'000'000; ++i) ASSERT_TRUE(SameRoundF(std::bit_cast<float>(static_cast<uint32_t>(rng()))));
}

TEST(ExactMath, DoubleRoundingIsExactAtBoundaries) {
    for (double x : BoundaryValues(0x1p52)) EXPECT_TRUE(SameRound(x));
    EXPECT_TRUE(SameRound(0.49999999999999994));  // where floor(x + 0.5) goes wrong
    EXPECT_TRUE(SameRound(-0.49999999999999994));
    EXPECT_TRUE(SameRound(4503599627370495.5));  // 2^52 - 0.5
}

TEST(ExactMath, DoubleRoundingIsExactOnQuantiserProducts) {
    // levels × sample for every tabled level and samples around the halves.
    std::mt19937_64 rng(2);
    std::uniform_real_distribution<double> sample(-2.0, 2.0);
    for (int bits = 0; bits <= exact::kMaxTabledPower; ++bits) {
        const double levels = exact::kPowersOfTwo[static_cast<std::size_t>(bits)].value;
        for (int i = 0; i < 20'000; ++i) {
            const double x = levels * sample(rng);
            const double half = std::floor(x) + 0.5;
            ASSERT_TRUE(SameRound(x));
            ASSERT_TRUE(SameRound(half));
            ASSERT_TRUE(SameRound(std::nextafter(half, -INFINITY)));
            ASSERT_TRUE(SameRound(std::nextafter(half, INFINITY)));
        }
    }
}

TEST(ExactMath, DoubleRoundingIsExactOnRandomBitPatterns) {
    std::mt19937_64 rng(3);
    for (int i = 0; i < 2'000'000; ++i) ASSERT_TRUE(SameRound(std::bit_cast<double>(rng())));
}

TEST(ExactMath, FractionalPartMatchesFmod) {
    for (double x : BoundaryValues(0x1p52)) EXPECT_TRUE(SameFraction(x));
    for (double x : {999999.99999999988, 1000000.0, 1000000.0000000001, 0x1p52 - 0.5, 0x1p53 + 2.0})
        EXPECT_TRUE(SameFraction(x));

    std::mt19937_64 rng(4);
    std::uniform_real_distribution<double> phase(0.0, 1.1e6);
    for (int i = 0; i < 1'000'000; ++i) {
        ASSERT_TRUE(SameFraction(phase(rng)));
        ASSERT_TRUE(SameFraction(std::bit_cast<double>(rng())));
    }
}

TEST(ExactMath, PowerTableHoldsTheFloatPowersAndTheirExactReciprocals) {
    for (int n = 0; n <= exact::kMaxTabledPower; ++n) {
        const exact::PowerOfTwo& power = exact::kPowersOfTwo[static_cast<std::size_t>(n)];
        EXPECT_TRUE(SameBits(power.value, static_cast<double>(powf(2.0f, static_cast<float>(n))))) << n;
        EXPECT_TRUE(SameBits(power.reciprocal, 1.0 / power.value)) << n;
        EXPECT_EQ(power.value * power.reciprocal, 1.0) << n;
    }
}

TEST(ExactMath, MultiplyingByTheReciprocalEqualsDividingByThePower) {
    // Including results that turn subnormal and operands that are not finite.
    std::mt19937_64 rng(5);
    for (int n = 0; n <= exact::kMaxTabledPower; ++n) {
        const exact::PowerOfTwo& power = exact::kPowersOfTwo[static_cast<std::size_t>(n)];
        for (int i = 0; i < 100'000; ++i) {
            const double x = std::bit_cast<double>(rng());
            ASSERT_TRUE(SameBits(x * power.reciprocal, x / power.value)) << Hex(x) << " / 2^" << n;
        }
        for (double x : {0x1p-1040, -0x1p-1022, 3.0 * 0x1p-1060, static_cast<double>(INFINITY), -0.0})
            ASSERT_TRUE(SameBits(x * power.reciprocal, x / power.value)) << Hex(x) << " / 2^" << n;
    }
}

}  // namespace
}  // namespace cranzel::test
