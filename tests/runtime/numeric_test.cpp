/*
 * Checks numeric's rounding, floor, power, square root, comparisons, basic arithmetic and powers
 * of ten against fixed expected values. Operands enter through ext, toReal, load or fromInt64, and
 * results leave through value, storeReal, roundToInt or bitsOf; runtimeErrorOf turns a raised
 * error into its number, or -1 for none. The typed tests run once for each type in Arithmetics, so
 * the software and coprocessor versions must meet the same expectations. The last test, built only
 * for hosts with hardware extended precision, alters the coprocessor's control word to tell the
 * two apart.
 */
#include "runtime/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/machine.hpp"

namespace {

using numeric::Float80;
using numeric::load;
using numeric::toReal;
using testing_support::runtimeErrorOf;

template <typename Ext>
Ext ext(double v) {
    return numeric::fromDouble<Ext>(v);
}
// Narrowing to double drops low bits and raises error 6 beyond double's range, so results that
// need all 64 significant bits or lie near the bottom of the extended range are compared through
// bitsOf instead.
template <typename Ext>
double value(Ext x) {
    return numeric::toDouble(x);
}

// Every front-end rule, with the coprocessor and with the software arithmetic.
template <typename Ext>
class Numeric : public testing::Test {};
TYPED_TEST_SUITE(Numeric, testing_support::Arithmetics, testing_support::ArithmeticName);

TYPED_TEST(Numeric, RoundToIntTiesToEvenAndRange) {
    using Ext = TypeParam;
    // Lies outside the 16-bit range, so it cannot be mistaken for a rounded result.
    constexpr int kOutOfRange = -1000000;
    struct Case {
        double in;
        int out;
    };
    // The range is checked after rounding: -32768.5 ties to the even -32768 and fits, while
    // 32767.5 ties to 32768 and -32768.75 goes to -32769, both out of range.
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {1.5, 2},
                          {-2.5, -2},
                          {-0.5, 0},
                          {-0.4, 0},
                          {32767.25, 32767},
                          {-32768.5, -32768},
                          {32767.5, kOutOfRange},
                          {-32768.75, kOutOfRange},
                          {-34000.0, kOutOfRange},
                          {1e30, kOutOfRange}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        int got = 0;
        const int error = runtimeErrorOf([&] { got = numeric::roundToInt(ext<Ext>(c.in)); });
        if (c.out == kOutOfRange) {
            EXPECT_EQ(error, 6);
        } else {
            EXPECT_EQ(error, -1);
            EXPECT_EQ(got, c.out);
        }
    }
}

TYPED_TEST(Numeric, FloorPowSqrt) {
    using Ext = TypeParam;
    const std::pair<double, double> floors[] = {{0.25, 0},   {0.75, 0},  {1.0, 1},
                                                {63.75, 63}, {64.0, 64}, {-0.25, -1}};
    // -0.25 must give -1, which tells a floor from a truncation toward zero.
    for (auto [in, out] : floors) EXPECT_EQ(value(numeric::floorReal(ext<Ext>(in))), out) << in;

    // A negative base needs an integral exponent, whose parity sets the sign: (-2)^-3 is -0.125,
    // but (-1)^(2^63 + 2048) is 1, since doubles that large are all even integers. 0^0 counts as
    // 1.
    const struct {
        double x, y, out;
    } powers[] = {{812, 2, 659344}, {2400, 2, 5760000},
                  {0, 2, 0},        {-3, 2, 9},
                  {-3, 3, -27},     {0, 0, 1},
                  {2, -2, 0.25},    {0, 3, 0},
                  {4, 0.5, 2},      {0.25, -1.5, 8},
                  {-2, -3, -0.125}, {1, 1e300, 1},
                  {-1, 1e300, 1},   {-1, 0x1p63 + 2048, 1},
                  {10, 22, 1e22}};
    for (auto p : powers)
        EXPECT_EQ(value(numeric::powReal(ext<Ext>(p.x), ext<Ext>(p.y))), p.out)
            << p.x << "^" << p.y;
    // Error 5 marks operands with no real result, such as a root of -2 or zero to a negative
    // power; error 6 marks a result too large for the format.
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext<Ext>(-2), ext<Ext>(0.5)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext<Ext>(0), ext<Ext>(-1)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext<Ext>(2), ext<Ext>(16384)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext<Ext>(2), ext<Ext>(1e300)); }), 6);
    // Below the range the power underflows gradually, without an error.
    EXPECT_EQ(numeric::bitsOf(numeric::powReal(ext<Ext>(2), ext<Ext>(-16445))), (Float80{1, 0}));
    // 2^-16446 is half the smallest subnormal, a tie that goes to the even neighbour, zero.
    EXPECT_EQ(numeric::bitsOf(numeric::powReal(ext<Ext>(0.5), ext<Ext>(16446))), (Float80{0, 0}));
    EXPECT_EQ(value(numeric::powReal(ext<Ext>(2), ext<Ext>(-20000))), 0);
    EXPECT_EQ(value(numeric::powReal(ext<Ext>(3), ext<Ext>(-1e300))), 0);

    EXPECT_EQ(numeric::roundToInt(numeric::sqrtReal(ext<Ext>(1184))), 34);
    EXPECT_EQ(value(numeric::sqrtReal(ext<Ext>(0))), 0);
    // The root of -0.0 is -0.0, and signbit is needed because == treats both zeros as equal.
    EXPECT_TRUE(std::signbit(value(numeric::sqrtReal(ext<Ext>(-0.0)))));
    EXPECT_EQ(runtimeErrorOf([] { numeric::sqrtReal(ext<Ext>(-1)); }), 5);
    // The smallest negative double must still count as negative, not be taken for zero.
    EXPECT_EQ(runtimeErrorOf([] { numeric::sqrtReal(ext<Ext>(-0x1p-1074)); }), 5);
}

TYPED_TEST(Numeric, ArithmeticFaultsAndTheRealStore) {
    using Ext = TypeParam;
    // A nonzero number over zero raises 11, but 0/0 raises 6.
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal<Ext>(1) / toReal<Ext>(0)); }), 11);
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal<Ext>(0) / toReal<Ext>(0)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::storeReal(ext<Ext>(1e39)); }), 6);
    const Ext huge = numeric::powerOfTen<Ext>(4000);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(huge * huge); }), 6);
    // 10^4932 is the largest power of ten in range; the format ends near 1.19 * 10^4932, so
    // doubling it, or dividing it by 0.05, overflows.
    const Ext largest = numeric::powerOfTen<Ext>(4932);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(largest + largest); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(-largest - largest); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(largest / load<Ext>(0.05f)); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { numeric::toDouble(huge); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powerOfTen<Ext>(4933); }), 6);
    // Tiny values underflow to subnormals or zero without an error.
    EXPECT_EQ(numeric::storeReal(ext<Ext>(1e-50)), 0.0f);
    // 1e-40 is below float's smallest normal value, about 1.18e-38, but a subnormal can still hold
    // it.
    EXPECT_GT(numeric::storeReal(ext<Ext>(1e-40)), 0.0f);
    EXPECT_EQ(value(toReal<Ext>(-32768)), -32768.0);
    EXPECT_EQ(value(toReal<Ext>(32767)), 32767.0);
    EXPECT_EQ(value(numeric::fromInt64<Ext>(-(std::int64_t{1} << 62))), -0x1p62);
}

TYPED_TEST(Numeric, ComparisonsAndSigns) {
    using Ext = TypeParam;
    EXPECT_TRUE(ext<Ext>(-0.0) == ext<Ext>(0.0));
    EXPECT_TRUE(ext<Ext>(-1) < ext<Ext>(-0.5));
    EXPECT_TRUE(ext<Ext>(0x1p-1074) > ext<Ext>(0));
    EXPECT_TRUE(ext<Ext>(2) >= ext<Ext>(2) && ext<Ext>(2) <= ext<Ext>(2));
    EXPECT_FALSE(ext<Ext>(3) < ext<Ext>(3));
    // Negation must flip the sign bit; computing 0 - x would give +0 here.
    EXPECT_TRUE(std::signbit(value(-ext<Ext>(0))));
    EXPECT_TRUE(numeric::isIntegral(ext<Ext>(-7)));
    EXPECT_FALSE(numeric::isIntegral(ext<Ext>(0.5)));
}

// The rounding points of the projection decide pixels: the operations must
// run at extended precision, one rounding each, then store to single.
TYPED_TEST(Numeric, ExtendedPrecisionDecidesTheStoredValue) {
    using Ext = TypeParam;
    const float ux = 1.495f;  // 1.49500000476837158203125
    // The exact result is about 323.499976. Floats here are 2^-15 apart, so the store picks
    // 323.49996948 over 323.5 and the pixel is 323.
    const float sx = numeric::storeReal(toReal<Ext>(22201) * load<Ext>(ux) / load<Ext>(203.0f) +
                                        load<Ext>(160.0f));
    EXPECT_EQ(sx, 323.499969482421875f);
    EXPECT_EQ(numeric::roundToInt(load<Ext>(sx)), 323);

    const float ux2 = 1.015f;
    const float sx2 = numeric::storeReal(toReal<Ext>(4900) * load<Ext>(ux2) / load<Ext>(203.0f) +
                                         load<Ext>(160.0f));
    EXPECT_EQ(sx2, 184.5f);
    // The stored value is an exact tie, and the even neighbour is 184, not 185.
    EXPECT_EQ(numeric::roundToInt(load<Ext>(sx2)), 184);

    // The same steps in single precision land on the wrong side.
    const volatile float single = 22201.0f * ux / 203.0f + 160.0f;
    // The product alone rounds to 33190.49609375, and the later roundings carry the sum up to
    // 323.5, which would round to pixel 324.
    EXPECT_EQ(single, 323.5f);
}

TYPED_TEST(Numeric, PowersOfTenAreCorrectlyRounded) {
    using Ext = TypeParam;
    // Repeated multiplication is a valid reference only while it is exact: 10^27 is 5^27 * 2^27,
    // and 5^27 fits in 64 bits. The last pass also computes 10^28, which is never compared.
    Ext exact = toReal<Ext>(1);
    for (int n = 0; n <= 27; ++n) {  // 10^27 is the last one with 64 significant bits
        EXPECT_EQ(numeric::bitsOf(numeric::powerOfTen<Ext>(n)), numeric::bitsOf(exact)) << n;
        exact = exact * toReal<Ext>(10);
    }
    // 10^28 = 5^28 * 2^28, and 5^28 = 0x204FCE5E3E2502611 has 66 bits: its
    // top 64, with the 01 below them rounded off.
    EXPECT_EQ(numeric::bitsOf(numeric::powerOfTen<Ext>(28)),
              (Float80{0x813F3978F8940984, static_cast<std::uint16_t>(16383 + 93)}));
    EXPECT_EQ(value(numeric::powerOfTen<Ext>(308)), 1e308);
}

#if STARFIELD_HARDWARE_EXTENDED
// With the software arithmetic selected, nothing may be left to the
// coprocessor: set to round to 24 bits, it would change every result.
TEST(NumericSelection, SoftwareArithmeticLeavesTheCoprocessorAlone) {
    // Operands the compiler cannot fold.
    volatile numeric::Integer one = 1;
    volatile numeric::Integer three = 3;
    // The unnamed argument only selects the type, so both arithmetics run the same division,
    // addition and square root.
    const auto compute = [&]<typename Ext>(Ext) {
        return numeric::bitsOf(
            numeric::sqrtReal(toReal<Ext>(one) / toReal<Ext>(three) + toReal<Ext>(one)));
    };
    // The reference must be taken before the control word changes.
    const Float80 full = compute(numeric::HardwareExt{});
    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t single = saved & ~0x0300;  // precision control: 24 bits
    asm volatile("fldcw %0" : : "m"(single));
    const Float80 software = compute(numeric::SoftwareExt{});
    const Float80 coprocessor = compute(numeric::HardwareExt{});
    // Restored before the expectations, so that a failure there cannot leave later code rounding
    // to 24 bits.
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(software, full);
    // Shows that the reduced precision really took effect; otherwise the software result matching
    // would prove nothing.
    EXPECT_NE(coprocessor, full);
}
#endif

}  // namespace
