#include "runtime/numeric/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/machine.hpp"

namespace {

using numeric::Ext;
using numeric::load;
using numeric::toReal;
using testing_support::runtimeErrorOf;

long double value(Ext x) { return x.native; }
Ext ext(long double v) { return Ext{v}; }

TEST(Numeric, RoundToIntTiesToEvenAndRange) {
    struct Case {
        long double in;
        int out;  // -1000000: error 6
    };
    const Case cases[] = {{2.5L, 2},          {3.5L, 4},          {1.5L, 2},       {-2.5L, -2},
                          {-0.5L, 0},         {-0.4L, 0},         {32767.25L, 32767}, {-32768.5L, -32768},
                          {32767.5L, -1000000}, {-32768.75L, -1000000}, {-34000.0L, -1000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.in));
        int got = 0;
        const int error = runtimeErrorOf([&] { got = numeric::roundToInt(ext(c.in)); });
        if (c.out == -1000000) {
            EXPECT_EQ(error, 6);
        } else {
            EXPECT_EQ(error, -1);
            EXPECT_EQ(got, c.out);
        }
    }
    EXPECT_FALSE(std::signbit(static_cast<double>(numeric::roundToInt(ext(-0.4L)))));
}

TEST(Numeric, FloorPowSqrt) {
    const std::pair<long double, long double> floors[] = {
        {0.25L, 0}, {0.75L, 0}, {1.0L, 1}, {63.75L, 63}, {64.0L, 64}, {-0.25L, -1}};
    for (auto [in, out] : floors) EXPECT_EQ(value(numeric::floorReal(ext(in))), out) << static_cast<double>(in);

    const struct {
        long double x, y, out;
    } powers[] = {{812, 2, 659344}, {2400, 2, 5760000}, {0, 2, 0}, {-3, 2, 9},
                  {-3, 3, -27},     {0, 0, 1},          {2, -2, 0.25L}, {0, 3, 0}};
    for (auto p : powers)
        EXPECT_EQ(value(numeric::powReal(ext(p.x), ext(p.y))), p.out)
            << static_cast<double>(p.x) << "^" << static_cast<double>(p.y);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(-2), ext(0.5L)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(0), ext(-1)); }), 5);
    EXPECT_EQ(runtimeErrorOf([] { numeric::powReal(ext(2), ext(20000)); }), 6);
    EXPECT_EQ(value(numeric::powReal(ext(2), ext(-20000))), 0);

    EXPECT_EQ(numeric::roundToInt(numeric::sqrtReal(ext(1184))), 34);
    EXPECT_EQ(value(numeric::sqrtReal(ext(0))), 0);
    const long double negativeZero = value(numeric::sqrtReal(ext(-0.0L)));
    EXPECT_TRUE(std::signbit(negativeZero));
    EXPECT_EQ(runtimeErrorOf([] { numeric::sqrtReal(ext(-1)); }), 5);
}

TEST(Numeric, ArithmeticFaultsAndTheRealStore) {
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal(1) / toReal(0)); }), 11);
    EXPECT_EQ(runtimeErrorOf([] { (void)(toReal(0) / toReal(0)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { numeric::storeReal(ext(1e39L)); }), 6);
    EXPECT_EQ(runtimeErrorOf([] { (void)(ext(1e4000L) * ext(1e4000L)); }), 6);
    // Tiny values underflow to subnormals or zero without an error.
    EXPECT_EQ(numeric::storeReal(ext(1e-50L)), 0.0f);
    EXPECT_GT(numeric::storeReal(ext(1e-40L)), 0.0f);
    EXPECT_EQ(value(toReal(-32768)), -32768.0L);
    EXPECT_EQ(value(toReal(32767)), 32767.0L);
}

// The rounding points of the projection decide pixels: the operations must
// run at extended precision, one rounding each, then store to single.
TEST(Numeric, ExtendedPrecisionDecidesTheStoredValue) {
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

}  // namespace
