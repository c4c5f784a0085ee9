#include "runtime/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "support/machine.hpp"

namespace {

using numeric::Ext;
using numeric::Float80;
using numeric::load;
using numeric::toReal;
using testing_support::runtimeErrorOf;

Ext ext(double v) {
    return numeric::fromDouble(v);
}
double value(Ext x) {
    return numeric::toDouble(x);
}

// Every front-end rule, with the coprocessor and with the software arithmetic.
class Numeric : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override { numeric::selectSoftwareArithmetic(GetParam()); }
    void TearDown() override { numeric::selectSoftwareArithmetic(false); }
};

INSTANTIATE_TEST_SUITE_P(Arithmetic, Numeric, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "software" : "coprocessor";
                         });

TEST_P(Numeric, RoundToIntTiesToEvenAndRange) {
    constexpr int kOverflow = -1000000;
    struct Case {
        double in;
        int out;
    };
    const Case cases[] = {{2.5, 2},
                          {3.5, 4},
                          {1.5, 2},
                          {-2.5, -2},
                          {-0.5, 0},
                          {-0.4, 0},
                          {32767.25, 32767},
                          {-32768.5, -32768},
                          {32767.5, kOverflow},
                          {-32768.75, kOverflow},
                          {-34000.0, kOverflow},
                          {1e30, kOverflow}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        int got = 0;
        const int error = runtimeErrorOf([&] { got = numeric::roundToInt(ext(c.in)); });
        if (c.out == kOverflow) {
            EXPECT_EQ(error, 6);
        } else {
            EXPECT_EQ(error, -1);
            EXPECT_EQ(got, c.out);
        }
    }
}

TEST_P(Numeric, FloorPowSqrt) {
    const std::pair<double, double> floors[] = {{0.25, 0},   {0.75, 0},  {1.0, 1},
                                                {63.75, 63}, {64.0, 64}, {-0.25, -1}};
    for (auto [in, out] : floors) EXPECT_EQ(value(numeric::floorReal(ext(in))), out) << in;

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
        EXPECT_EQ(value(numeric::powReal(ext(p.x), ext(p.y))), p.out) << p.x << "^" << p.y;
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(-2), ext(0.5)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(0), ext(-1)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(2), ext(16384)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(2), ext(1e300)); }), 6);
    // Below the range the power underflows gradually, without an error.
    EXPECT_EQ(numeric::bitsOf(numeric::powReal(ext(2), ext(-16445))), (Float80{1, 0}));
    EXPECT_EQ(numeric::bitsOf(numeric::powReal(ext(0.5), ext(16446))), (Float80{0, 0}));
    EXPECT_EQ(value(numeric::powReal(ext(2), ext(-20000))), 0);
    EXPECT_EQ(value(numeric::powReal(ext(3), ext(-1e300))), 0);

    EXPECT_EQ(numeric::roundToInt(numeric::sqrtReal(ext(1184))), 34);
    EXPECT_EQ(value(numeric::sqrtReal(ext(0))), 0);
    EXPECT_TRUE(std::signbit(value(numeric::sqrtReal(ext(-0.0)))));
    EXPECT_EQ(runtimeErrorOf([] { numeric::sqrtReal(ext(-1)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::sqrtReal(ext(-0x1p-1074)); }), 5);
}

TEST_P(Numeric, ArithmeticFaultsAndTheRealStore) {
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal(1) / toReal(0)); }), 11);
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal(0) / toReal(0)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::storeReal(ext(1e39)); }), 6);
    const Ext huge = numeric::powerOfTen(4000);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(huge * huge); }), 6);
    const Ext largest = numeric::powerOfTen(4932);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(largest + largest); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(-largest - largest); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { (void)(largest / load(0.05f)); }), 6);
    EXPECT_EQ(runtimeErrorOf([&] { numeric::toDouble(huge); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powerOfTen(4933); }), 6);
    // Tiny values underflow to subnormals or zero without an error.
    EXPECT_EQ(numeric::storeReal(ext(1e-50)), 0.0f);
    EXPECT_GT(numeric::storeReal(ext(1e-40)), 0.0f);
    EXPECT_EQ(value(toReal(-32768)), -32768.0);
    EXPECT_EQ(value(toReal(32767)), 32767.0);
    EXPECT_EQ(value(numeric::fromInt64(-(std::int64_t{1} << 62))), -0x1p62);
}

TEST_P(Numeric, ComparisonsAndSigns) {
    EXPECT_TRUE(ext(-0.0) == ext(0.0));
    EXPECT_TRUE(ext(-1) < ext(-0.5));
    EXPECT_TRUE(ext(0x1p-1074) > ext(0));
    EXPECT_TRUE(ext(2) >= ext(2) && ext(2) <= ext(2));
    EXPECT_FALSE(ext(3) < ext(3));
    EXPECT_TRUE(std::signbit(value(-ext(0))));
    EXPECT_TRUE(numeric::isIntegral(ext(-7)));
    EXPECT_FALSE(numeric::isIntegral(ext(0.5)));
}

// The rounding points of the projection decide pixels: the operations must
// run at extended precision, one rounding each, then store to single.
TEST_P(Numeric, ExtendedPrecisionDecidesTheStoredValue) {
    const float ux = 1.495f;  // 1.49500000476837158203125
    const float sx = numeric::storeReal(toReal(22201) * load(ux) / load(203.0f) + load(160.0f));
    EXPECT_EQ(sx, 323.499969482421875f);
    EXPECT_EQ(numeric::roundToInt(load(sx)), 323);

    const float ux2 = 1.015f;
    const float sx2 = numeric::storeReal(toReal(4900) * load(ux2) / load(203.0f) + load(160.0f));
    EXPECT_EQ(sx2, 184.5f);
    EXPECT_EQ(numeric::roundToInt(load(sx2)), 184);

    // The same steps in single precision land on the wrong side.
    const volatile float single = 22201.0f * ux / 203.0f + 160.0f;
    EXPECT_EQ(single, 323.5f);
}

TEST_P(Numeric, PowersOfTenAreCorrectlyRounded) {
    Ext exact = toReal(1);
    for (int n = 0; n <= 27; ++n) {  // 10^27 is the last one with 64 significant bits
        EXPECT_EQ(numeric::bitsOf(numeric::powerOfTen(n)), numeric::bitsOf(exact)) << n;
        exact = exact * toReal(10);
    }
    // 10^28 = 5^28 * 2^28, and 5^28 = 0x204FCE5E3E2502611 has 66 bits: its
    // top 64, with the 01 below them rounded off.
    EXPECT_EQ(numeric::bitsOf(numeric::powerOfTen(28)),
              (Float80{0x813F3978F8940984, static_cast<std::uint16_t>(16383 + 93)}));
    EXPECT_EQ(value(numeric::powerOfTen(308)), 1e308);
}

#if STARFIELD_HARDWARE_EXTENDED
// With the software arithmetic selected, nothing may be left to the
// coprocessor: set to round to 24 bits, it would change every result.
TEST(NumericSelection, SoftwareArithmeticLeavesTheCoprocessorAlone) {
    // Operands the compiler cannot fold.
    volatile numeric::Integer one = 1;
    volatile numeric::Integer three = 3;
    const auto compute = [&] {
        return numeric::bitsOf(numeric::sqrtReal(toReal(one) / toReal(three) + toReal(one)));
    };
    const Float80 full = compute();
    std::uint16_t saved = 0;
    asm volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t single = saved & ~0x0300;  // precision control: 24 bits
    asm volatile("fldcw %0" : : "m"(single));
    numeric::selectSoftwareArithmetic(true);
    const Float80 software = compute();
    numeric::selectSoftwareArithmetic(false);
    const Float80 coprocessor = compute();
    asm volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(software, full);
    EXPECT_NE(coprocessor, full);
}
#endif

}  // namespace
