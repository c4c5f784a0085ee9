/*
 * Checks software 80-bit extended arithmetic in two ways: tables of hand-worked operands and
 * results, and, on x86 builds only, random operands whose outcomes must match the x87's. The
 * random tests share one path: a seeded generator picks operands, the soft routine and native long
 * double code compute the same operation, and a counter prints the first few differences in full
 * and the total when the test ends. A fixture first checks the x87's rounding and precision mode,
 * since the comparison holds only in that mode. Where a fault is expected, the returned value is
 * not looked at.
 */
#include "runtime/numeric/soft_extended.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "support/float80_text.hpp"

namespace {

using numeric::Fault;
using numeric::Float80;
namespace soft = numeric::soft;

// The integer bit, which this format stores explicitly. Normal numbers have it set and subnormals
// have it clear, so operands built by hand must respect that.
constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
// With biased exponent e of at least 1, a value is significand * 2^(e - kBias - 63). That makes
// one ulp of a number in [1, 2) equal to 2^-63.
constexpr int kBias = 16383;
constexpr std::uint16_t kMinus = 0x8000;

// The exponent word is taken as an int so that sums such as kBias + 64 or kMinus | kBias need no
// cast at the call. Only its low 16 bits are kept and nothing is checked, so the caller must stay
// within the field.
constexpr Float80 f80(std::uint64_t significand, int signExponent) {
    return Float80{significand, static_cast<std::uint16_t>(signExponent)};
}

// 2^k, for k from -16445 up; below -16382 it is a subnormal.
constexpr Float80 pow2(int k) {
    // Below 2^-16382 the exponent field stays 0 and the bit moves down instead. For k = -16445 the
    // shift is 1 - 16383 + 16445 = 63, which leaves 1, the smallest subnormal. A smaller k would
    // shift by 64 or more, which is undefined.
    return k >= 1 - kBias ? f80(kTop, kBias + k) : f80(kTop >> (1 - kBias - k), 0);
}

// Exponent field 0 has the same scale as field 1, so the subnormals run straight into the normals:
// kMaxSubnormal + kMinSubnormal is (kTop - 1) + 1 = kTop, which is the significand of kMinNormal.
const Float80 kMinSubnormal = f80(1, 0);
const Float80 kMaxSubnormal = f80(kTop - 1, 0);
const Float80 kMinNormal = f80(kTop, 1);
// The top usable exponent is 0x7FFE, because 0x7FFF is kept for infinities and NaNs.
const Float80 kMax = f80(~std::uint64_t{0}, 0x7FFE);
const Float80 kPlusZero = f80(0, 0);
const Float80 kMinusZero = f80(0, kMinus);

// Table entries built this way depend on fromDouble being exact. WideningConversionsAreExact
// checks that function against bit patterns written by hand.
Float80 d(double v) {
    return soft::fromDouble(v);
}

using testing_support::show;

// Shares its name with the imported show for numbers, so a call picks the right one by argument
// type. The text after the switch covers a value that matches no enumerator.
const char* show(Fault f) {
    switch (f) {
        case Fault::none:
            return "none";
        case Fault::invalid:
            return "invalid";
        case Fault::divideByZero:
            return "divideByZero";
        case Fault::overflow:
            return "overflow";
    }
    return "?";
}

// ---------------------------------------------------------------------------
// Hand-made cases: the rules that matter most, checked on every host.

TEST(SoftExtended, ArithmeticRoundingSignsAndFaults) {
    enum Op : char { kAdd = '+', kSub = '-', kMul = '*', kDiv = '/' };
    // Rows that expect a fault leave result as {}, because it is compared only when the fault is
    // none.
    struct Case {
        const char* what;
        Float80 a;
        Op op;
        Float80 b;
        Float80 result;
        Fault fault;
    };
    // At 2^64 one ulp is 2, so adding 1 lands exactly halfway. In units of 2, 2^64 + 3 is 2^63 +
    // 1.5, a tie between an odd and an even significand, and goes up to kTop | 2.
    const Float80 two64 = pow2(64);
    // One ulp of kMax is 2^(16383 - 63), so this is half of it. The significand of kMax is all
    // ones and therefore odd, so the tie goes up, carries out of the top binade and overflows.
    const Float80 halfUlpOfMax = pow2(16383 - 64);
    // The row about rounding once multiplies 2^62 + 1 subnormal units by 1 - 2^-64, giving 2^62 +
    // 0.75 - 2^-64. Rounded directly to a whole unit that is 2^62 + 1. Rounded first to 64 bits it
    // would become 2^62 + 0.5, and the second rounding would take that tie down to 2^62.
    const Case cases[] = {
        {"65-bit sum, tie, stays even", two64, kAdd, d(1), two64, Fault::none},
        {"65-bit sum, tie, up to even", two64, kAdd, d(3), f80(kTop | 2, kBias + 64), Fault::none},
        {"1 + half ulp stays 1", d(1), kAdd, pow2(-64), d(1), Fault::none},
        {"1 + 1.5 ulp rounds up to even", d(1), kAdd, d(0x3p-64), f80(kTop | 2, kBias),
         Fault::none},
        {"just above the tie rounds up", d(1), kAdd, f80(kTop | 1, kBias - 64),
         f80(kTop | 1, kBias), Fault::none},
        {"tie across a binade goes up", pow2(65), kSub, d(1), pow2(65), Fault::none},
        {"tie below 1 goes to 1", d(1), kSub, pow2(-65), d(1), Fault::none},
        {"just past the tie below 1 rounds down", d(1), kSub, f80(kTop | 1, kBias - 65),
         f80(~std::uint64_t{0}, kBias - 1), Fault::none},
        {"x + (-x) is +0", d(3), kAdd, d(-3), kPlusZero, Fault::none},
        {"-x - (-x) is +0", d(-3), kSub, d(-3), kPlusZero, Fault::none},
        {"-0 + -0 is -0", kMinusZero, kAdd, kMinusZero, kMinusZero, Fault::none},
        {"+0 + -0 is +0", kPlusZero, kAdd, kMinusZero, kPlusZero, Fault::none},
        {"-0 - +0 is -0", kMinusZero, kSub, kPlusZero, kMinusZero, Fault::none},
        {"+0 - +0 is +0", kPlusZero, kSub, kPlusZero, kPlusZero, Fault::none},
        {"-0 + subnormal keeps it", kMinusZero, kAdd, kMinSubnormal, kMinSubnormal, Fault::none},
        {"subnormals add up into the normal range", kMaxSubnormal, kAdd, kMinSubnormal, kMinNormal,
         Fault::none},
        {"max + half ulp is a tie that overflows", kMax, kAdd, halfUlpOfMax, {}, Fault::overflow},
        {"-max - half ulp overflows", soft::negate(kMax), kSub, halfUlpOfMax, {}, Fault::overflow},
        {"max + quarter ulp stays max", kMax, kAdd, pow2(16383 - 65), kMax, Fault::none},
        {"(2^32+1)^2 is a tie, stays even", d(0x1p32 + 1), kMul, d(0x1p32 + 1),
         f80(kTop | (std::uint64_t{1} << 32), kBias + 64), Fault::none},
        {"(2^32+3)(2^32+1) is a tie, rounds up", d(0x1p32 + 3), kMul, d(0x1p32 + 1),
         f80(kTop | (std::uint64_t{1} << 33) | 2, kBias + 64), Fault::none},
        {"-0 * 3 is -0", kMinusZero, kMul, d(3), kMinusZero, Fault::none},
        {"-2 * -0 is +0", d(-2), kMul, kMinusZero, kPlusZero, Fault::none},
        {"max * 2 overflows", kMax, kMul, d(2), {}, Fault::overflow},
        {"product underflows gradually", kMinNormal, kMul, d(0x1p-10), f80(kTop >> 10, 0),
         Fault::none},
        {"product far below the subnormals is a signed zero", kMinNormal, kMul, d(-0x1p-70),
         kMinusZero, Fault::none},
        {"subnormal product rounds up to the smallest normal", kMinNormal, kMul,
         f80(~std::uint64_t{0}, kBias - 1), kMinNormal, Fault::none},
        {"subnormal product is rounded once, not first to 64 bits", f80((kTop >> 1) | 1, 0), kMul,
         f80(~std::uint64_t{0}, kBias - 1), f80((kTop >> 1) | 1, 0), Fault::none},
        {"product of half the smallest subnormal is a tie to 0", kMinSubnormal, kMul, d(0.5),
         kPlusZero, Fault::none},
        {"1/3", d(1), kDiv, d(3), f80(0xAAAAAAAAAAAAAAAB, kBias - 2), Fault::none},
        {"subnormal quotient, tie to even 0", kMinSubnormal, kDiv, d(2), kPlusZero, Fault::none},
        {"subnormal quotient, tie up to 2", f80(3, 0), kDiv, d(-2), f80(2, kMinus), Fault::none},
        {"smallest normal halved is subnormal", kMinNormal, kDiv, d(2), f80(kTop >> 1, 0),
         Fault::none},
        {"subnormal divided up into the normal range", kMinSubnormal, kDiv, d(0x1p-1000),
         pow2(-15445), Fault::none},
        {"max / 0.5 overflows", kMax, kDiv, d(0.5), {}, Fault::overflow},
        {"0 / -5 is -0", kPlusZero, kDiv, d(-5), kMinusZero, Fault::none},
        {"1 / 0 divides by zero", d(1), kDiv, kPlusZero, {}, Fault::divideByZero},
        {"-1 / -0 divides by zero", d(-1), kDiv, kMinusZero, {}, Fault::divideByZero},
        {"subnormal / 0 divides by zero", kMinSubnormal, kDiv, kPlusZero, {}, Fault::divideByZero},
        {"0 / 0 is invalid", kPlusZero, kDiv, kMinusZero, {}, Fault::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts as a fault, so a row that expects none passes only if the routine itself writes
        // none.
        Fault fault = Fault::invalid;
        Float80 got{};
        switch (c.op) {
            case kAdd:
                got = soft::add(c.a, c.b, fault);
                break;
            case kSub:
                got = soft::sub(c.a, c.b, fault);
                break;
            case kMul:
                got = soft::mul(c.a, c.b, fault);
                break;
            case kDiv:
                got = soft::div(c.a, c.b, fault);
                break;
        }
        EXPECT_STREQ(show(fault), show(c.fault));
        if (c.fault == Fault::none) {
            // Compared as text, so a failure prints both numbers. The signed-zero rows depend on
            // show writing -0 and +0 differently.
            EXPECT_EQ(show(got), show(c.result));
        }
    }
}

TEST(SoftExtended, SquareRoot) {
    // Serves two rows. 2^-16445 has an odd exponent and equals 2 * 2^-16446, so its root is
    // sqrt(2) * 2^-8223, with the same significand bits as the root of 2.
    const Float80 sqrt2 = f80(0xB504F333F9DE6484, kBias);
    struct Case {
        Float80 in;
        Float80 out;
        Fault fault;
    };
    // The root of kMax tests a near tie. kMax is (1 - 2^-64) * 2^16384, and its root is 2^8192
    // times slightly less than 1 - 2^-65, the midpoint between 1 - 2^-64 and 1. It must therefore
    // round down to all ones with exponent 8191. A negative zero is its own root, while any
    // smaller value is invalid.
    const Case cases[] = {
        {kMinusZero, kMinusZero, Fault::none},
        {kPlusZero, kPlusZero, Fault::none},
        {d(4), d(2), Fault::none},
        {d(2), sqrt2, Fault::none},
        {d(0x1p-100), d(0x1p-50), Fault::none},
        {kMinSubnormal, f80(sqrt2.significand, kBias - 8223), Fault::none},  // 2^-16445
        {f80(2, 0), pow2(-8222), Fault::none},
        {kMax, f80(~std::uint64_t{0}, kBias + 8191), Fault::none},
        {d(-1), {}, Fault::invalid},
        {soft::negate(kMinSubnormal), {}, Fault::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.in));
        Fault fault = Fault::invalid;
        const Float80 got = soft::sqrt(c.in, fault);
        EXPECT_STREQ(show(fault), show(c.fault));
        if (c.fault == Fault::none) {
            EXPECT_EQ(show(got), show(c.out));
        }
    }
}

TEST(SoftExtended, NarrowingConversions) {
    // The float tie just above FLT_MAX is (2^25 - 1) * 2^103.
    const Float80 floatTie = f80(((std::uint64_t{1} << 25) - 1) << 39, kBias + 127);
    // One extended ulp under the tie, the nearest input that must still round down to FLT_MAX.
    const Float80 belowFloatTie = f80(floatTie.significand - 1, floatTie.signExponent);
    // DBL_MAX is (2^53 - 1) * 2^971, so the midpoint above it is (2^54 - 1) * 2^970. Those 54 ones
    // are shifted up by 10 to fill the top of the 64-bit significand.
    const Float80 doubleTie = f80(((std::uint64_t{1} << 54) - 1) << 10, kBias + 1023);
    const Float80 belowDoubleTie = f80(doubleTie.significand - 1, doubleTie.signExponent);
    struct FloatCase {
        const char* what;
        Float80 in;
        float out;
        Fault fault;
    };
    // The sums passed to d() are exact in double, so the intended ties survive: 2^-150 + 2^-200
    // spans 51 bits, and a double holds 53. In units of 2^-149, the input -0x3p-150 is -1.5 and
    // goes to the even neighbour -2, which is -2^-148.
    const FloatCase floatCases[] = {
        {"1e39 overflows", d(1e39), 0, Fault::overflow},
        {"FLT_MAX is stored", d(FLT_MAX), FLT_MAX, Fault::none},
        {"just below the tie rounds down to FLT_MAX", belowFloatTie, FLT_MAX, Fault::none},
        {"the tie rounds up and overflows", soft::negate(floatTie), 0, Fault::overflow},
        {"1 + 2^-24 is a tie, stays 1", d(1 + 0x1p-24), 1.0F, Fault::none},
        {"1 + 3*2^-24 is a tie, up to even", d(1 + 0x3p-24), 1 + 0x1p-22F, Fault::none},
        {"half the smallest subnormal is a tie to 0", d(0x1p-150), 0.0F, Fault::none},
        {"1.5 smallest subnormals is a tie up", d(-0x3p-150), -0x1p-148F, Fault::none},
        {"just above half the smallest subnormal", d(0x1p-150 + 0x1p-200), 0x1p-149F, Fault::none},
        {"largest subnormal + half rounds to FLT_MIN", d(FLT_MIN - 0x1p-150), FLT_MIN, Fault::none},
        {"extended subnormal is a zero", soft::negate(kMinSubnormal), -0.0F, Fault::none},
        {"-0 stays -0", kMinusZero, -0.0F, Fault::none},
    };
    for (const FloatCase& c : floatCases) {
        SCOPED_TRACE(c.what);
        Fault fault = Fault::invalid;
        const float got = soft::toFloat(c.in, fault);
        EXPECT_STREQ(show(fault), show(c.fault));
        if (c.fault == Fault::none) {
            // Compares bits because == treats -0 and +0 as equal, which would hide a lost sign.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(c.out));
        }
    }

    struct DoubleCase {
        const char* what;
        Float80 in;
        double out;
        Fault fault;
    };
    // In the row for 1 + 2^-53, bit 10 of the significand is worth 2^(10 - 63) = 2^-53, which is
    // half an ulp of 1.0 in double.
    const DoubleCase doubleCases[] = {
        {"1e39 fits", d(1e39), 1e39, Fault::none},
        {"just below the tie rounds down to DBL_MAX", belowDoubleTie, DBL_MAX, Fault::none},
        {"the tie rounds up and overflows", doubleTie, 0, Fault::overflow},
        {"extended max overflows", kMax, 0, Fault::overflow},
        {"1 + 2^-53 is a tie, stays 1", f80(kTop | (1 << 10), kBias), 1.0, Fault::none},
        {"1.5 smallest subnormals is a tie up", f80(kTop | (kTop >> 1), kBias - 1074), 0x1p-1073,
         Fault::none},
        {"half the smallest subnormal is a tie to -0", f80(kTop, kMinus | (kBias - 1075)), -0.0,
         Fault::none},
    };
    for (const DoubleCase& c : doubleCases) {
        SCOPED_TRACE(c.what);
        Fault fault = Fault::invalid;
        const double got = soft::toDouble(c.in, fault);
        EXPECT_STREQ(show(fault), show(c.fault));
        if (c.fault == Fault::none) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.out));
        }
    }
}

TEST(SoftExtended, WideningConversionsAreExact) {
    struct Case {
        Float80 got;
        Float80 expected;
    };
    // The 0.1 row expects the double's own 53 bits moved up by 11, ending in D000, not the
    // extended number closest to 0.1. The minimum int64 needs its own row because its magnitude,
    // 2^63, has no positive int64. Float and double subnormals come out as normal numbers here,
    // since the extended exponent reaches much lower.
    const Case cases[] = {
        {soft::fromInt64(0), kPlusZero},
        {soft::fromInt64(-1), f80(kTop, kMinus | kBias)},
        {soft::fromInt64(std::numeric_limits<std::int64_t>::min()),
         f80(kTop, kMinus | (kBias + 63))},
        {soft::fromInt64(std::numeric_limits<std::int64_t>::max()),
         f80(~std::uint64_t{0} << 1, kBias + 62)},
        {soft::fromInt64(6), f80(kTop | (kTop >> 1), kBias + 2)},
        {soft::fromFloat(-0.0F), kMinusZero},
        {soft::fromFloat(0x1p-149F), pow2(-149)},
        {soft::fromFloat(0x3p-149F), f80(kTop | (kTop >> 1), kBias - 148)},
        {soft::fromFloat(FLT_MAX), f80(~std::uint64_t{0} << 40, kBias + 127)},
        {soft::fromFloat(-1.5F), f80(kTop | (kTop >> 1), kMinus | kBias)},
        {soft::fromDouble(0x1p-1074), pow2(-1074)},
        {soft::fromDouble(-0x1.8p-1030), f80(kTop | (kTop >> 1), kMinus | (kBias - 1030))},
        {soft::fromDouble(0.1), f80(0xCCCCCCCCCCCCD000, kBias - 4)},
        {soft::fromDouble(DBL_MAX), f80(~std::uint64_t{0} << 11, kBias + 1023)},
    };
    for (const Case& c : cases) EXPECT_EQ(show(c.got), show(c.expected));
}

TEST(SoftExtended, IntegralValues) {
    struct Case {
        Float80 in;
        Float80 nearest;
        Float80 floor;
        bool integral;
    };
    const Float80 two62 = pow2(62);
    // At exponent 62 the lowest significand bit is worth 0.5, and from 63 up there is no fraction
    // left. So kTop | 3 at exponent 62 is 2^62 + 1.5. With a minus sign, both the tie to even and
    // the floor give -(2^62 + 2), which is kTop | 4. Values that round to zero keep their sign, as
    // -0.25 does in becoming -0.
    const Case cases[] = {
        {d(2.5), d(2), d(2), false},
        {d(3.5), d(4), d(3), false},
        {d(-2.5), d(-2), d(-3), false},
        {d(1.5), d(2), d(1), false},
        {d(0.5), kPlusZero, kPlusZero, false},
        {d(-0.5), kMinusZero, d(-1), false},
        {d(-0.4), kMinusZero, d(-1), false},
        {d(-0.25), kMinusZero, d(-1), false},
        {d(0.75), d(1), kPlusZero, false},
        {d(2.75), d(3), d(2), false},
        {kMinusZero, kMinusZero, kMinusZero, true},
        {kPlusZero, kPlusZero, kPlusZero, true},
        {d(-2), d(-2), d(-2), true},
        {soft::negate(kMinSubnormal), kMinusZero, d(-1), false},
        {kMinSubnormal, kPlusZero, kPlusZero, false},
        {f80(kTop | 1, kBias + 63), f80(kTop | 1, kBias + 63), f80(kTop | 1, kBias + 63), true},
        {f80(kTop | 1, kBias + 62), two62, two62, false},  // 2^62 + 0.5
        {f80(kTop | 3, kMinus | (kBias + 62)), f80(kTop | 4, kMinus | (kBias + 62)),
         f80(kTop | 4, kMinus | (kBias + 62)), false},  // -(2^62 + 1.5)
        {f80(~std::uint64_t{0}, kBias + 62), pow2(63), f80(~std::uint64_t{0} << 1, kBias + 62),
         false},
        {kMax, kMax, kMax, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.in));
        EXPECT_EQ(show(soft::roundToIntegral(c.in)), show(c.nearest));
        EXPECT_EQ(show(soft::floorIntegral(c.in)), show(c.floor));
        EXPECT_EQ(soft::isIntegral(c.in), c.integral);
    }
}

TEST(SoftExtended, RoundToInt64) {
    struct Case {
        Float80 in;
        std::int64_t out;
        Fault fault;
    };
    // The range applies to the rounded value. -(2^63 - 0.5) rounds to -2^63 and is accepted,
    // because the int64 range reaches one further on the negative side.
    const Case cases[] = {
        {kMinusZero, 0, Fault::none},
        {kMinSubnormal, 0, Fault::none},
        {d(-7), -7, Fault::none},
        {d(0.5), 0, Fault::none},
        {d(0.75), 1, Fault::none},
        {d(-0.5), 0, Fault::none},
        {d(1.5), 2, Fault::none},
        {d(2.5), 2, Fault::none},
        {d(-2.5), -2, Fault::none},
        {d(-3.5), -4, Fault::none},
        {d(32767.5), 32768, Fault::none},
        {d(-32768.5), -32768, Fault::none},
        {f80(~std::uint64_t{0} << 1, kBias + 62), std::numeric_limits<std::int64_t>::max(),
         Fault::none},
        {f80(kTop, kMinus | (kBias + 63)), std::numeric_limits<std::int64_t>::min(), Fault::none},
        {f80(~std::uint64_t{0} << 1, kMinus | (kBias + 62)),
         -std::numeric_limits<std::int64_t>::max(), Fault::none},
        // 2^63 - 0.5 is a tie that goes up to 2^63, beyond the range.
        {f80(~std::uint64_t{0}, kBias + 62), 0, Fault::invalid},
        {f80(~std::uint64_t{0}, kMinus | (kBias + 62)), std::numeric_limits<std::int64_t>::min(),
         Fault::none},
        {pow2(63), 0, Fault::invalid},
        {f80(kTop | 1, kMinus | (kBias + 63)), 0, Fault::invalid},
        {soft::negate(pow2(64)), 0, Fault::invalid},
        {d(1e30), 0, Fault::invalid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.in));
        Fault fault = Fault::invalid;
        const std::int64_t got = soft::roundToInt64(c.in, fault);
        EXPECT_STREQ(show(fault), show(c.fault));
        if (c.fault == Fault::none) {
            EXPECT_EQ(got, c.out);
        }
    }
}

TEST(SoftExtended, OrderAndSign) {
    struct Case {
        Float80 a;
        Float80 b;
        int order;
    };
    const Case cases[] = {
        {kMinusZero, kPlusZero, 0},
        {kPlusZero, kMinSubnormal, -1},
        {soft::negate(kMinSubnormal), kMinusZero, -1},
        {kMinNormal, kMaxSubnormal, 1},
        {d(-1), d(-0.5), -1},
        {d(-1), d(0.5), -1},
        {d(2), d(1), 1},
        {d(-3), d(-3), 0},
        {kMax, pow2(16383), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(show(c.a) + " vs " + show(c.b));
        // compare must return exactly -1, 0 or 1, not just a number of the right sign. Swapping
        // the operands must negate the answer.
        EXPECT_EQ(soft::compare(c.a, c.b), c.order);
        EXPECT_EQ(soft::compare(c.b, c.a), -c.order);
    }
    // isNegative asks whether the value is below zero, not whether the sign bit is set, so -0 is
    // not negative.
    EXPECT_FALSE(soft::isNegative(kMinusZero));
    EXPECT_TRUE(soft::isNegative(soft::negate(kMinSubnormal)));
    EXPECT_FALSE(soft::isNegative(d(3)));
    EXPECT_TRUE(soft::isZero(kMinusZero));
    EXPECT_FALSE(soft::isZero(kMinSubnormal));
    EXPECT_EQ(show(soft::negate(kPlusZero)), show(kMinusZero));
    EXPECT_EQ(show(soft::negate(d(-2.5))), show(d(2.5)));
}

// ---------------------------------------------------------------------------
// Bit-for-bit agreement with the x87 on many operands.

#if defined(__x86_64__) || defined(__i386__)

long double native(Float80 x) {
    // A long double takes more than ten bytes of storage here, so zeroing it first gives the bytes
    // beyond the value a known content.
    long double v = 0;
    // Works only while the first ten bytes of Float80 are the significand followed directly by
    // signExponent, which is the x87's little-endian layout.
    std::memcpy(&v, &x, 10);
    return v;
}

Float80 fromNative(long double v) {
    Float80 x;
    std::memcpy(static_cast<void*>(&x), &v, 10);
    return x;
}

// How many random operands each operation gets; STARFIELD_SOFT_PAIRS asks for
// another number.
int pairCount() {
    const char* text = std::getenv("STARFIELD_SOFT_PAIRS");
    const long n = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
    // strtol returns 0 when the text does not start with a number, so an unset variable,
    // unreadable text, zero and negative counts all give the default.
    return n > 0 ? static_cast<int>(n) : 2000000;
}

// What the x87 reports, read from the result as the program reads it: an
// infinity from a finite operation is an overflow (or a division by zero when
// the divisor was zero), a NaN is invalid.
Fault nativeFault(long double result, bool zeroDivisor) {
    // 0 / 0 gives a NaN, so it counts as invalid even though the divisor was zero. The operands
    // must be finite, or an infinity that was merely passed through would be taken for an
    // overflow.
    if (std::isnan(result)) return Fault::invalid;
    if (std::isinf(result)) return zeroDivisor ? Fault::divideByZero : Fault::overflow;
    return Fault::none;
}

// Operand generator biased toward where the rounding logic has cases to get
// wrong: ties, cancellation, the subnormal edge and the overflow edge.
class Operands {
  public:
    // Each test passes a fixed seed, so a run can be repeated. The standard leaves the algorithm
    // of uniform_int_distribution open, so another standard library may draw different operands
    // from the same seed.
    explicit Operands(std::uint64_t seed) : rng_(seed) {}

    std::uint64_t bits() { return rng_(); }
    // Both ends are included. Each call advances the shared rng_, so adding or removing a draw
    // changes all operands after it.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    bool coin() { return (rng_() & 1) != 0; }

    // A significand with its top bit set: fully random, or with only a few
    // bits set (exact results and ties), or a run of ones (carries).
    std::uint64_t significand() {
        switch (between(0, 7)) {
            case 0:
            case 1: {
                std::uint64_t s = kTop;
                for (int n = between(0, 3); n > 0; --n) s |= std::uint64_t{1} << between(0, 62);
                return s;
            }
            case 2:
                // A run of ones from the top down: shift 0 gives all ones, where rounding up
                // carries into the next binade, and shift 63 leaves kTop alone.
                return ~std::uint64_t{0} << between(0, 63);
            case 3:
                // Random low bits with zeros between them and the top bit, the kind of value that
                // sits just above a power of two.
                return kTop | (bits() >> between(1, 63));
            case 4:
                // Random high bits above a tail of zeros, which often makes sums and products
                // exact or exactly halfway.
                return kTop | (bits() & (~std::uint64_t{0} << between(0, 62)));
            default:
                return kTop | bits();
        }
    }

    // A value with biased exponent about `biased`; at 0 and below it becomes a
    // subnormal of matching size, above the range it is clamped to the top.
    Float80 withExponent(int biased, std::uint64_t sig) {
        const std::uint16_t sign = coin() ? kMinus : 0;
        // Field 0x7FFF would make an infinity or a NaN, and the operands have to be finite.
        if (biased >= 0x7FFF) biased = 0x7FFE;
        if (biased >= 1) return f80(sig, sign | biased);
        // Field 0 has the scale of field 1, so biased 0 shifts by one place and biased -3 by four.
        // The caller passes sig with its top bit set, so a shift of up to 63 still leaves a
        // nonzero subnormal.
        const int shift = 1 - biased;
        // Shifting a 64-bit value by 64 or more is undefined, so such targets get a random
        // subnormal instead, and the | 1 keeps it from being zero.
        sig = shift >= 64 ? (bits() >> between(1, 63)) | 1 : sig >> shift;
        return f80(sig, sign);
    }
    Float80 withExponent(int biased) { return withExponent(biased, significand()); }

    // Zero is in the range, which is one way a division test gets a zero divisor.
    Float80 smallInteger() { return soft::fromInt64(between(-300, 300)); }

    // Anything finite, from all over the range.
    Float80 any() {
        // Four draws in ten fall to the default, within about 1000 binades of 1. The rest go to
        // the whole range, the area around 1, the two ends, small integers and signed zeros.
        switch (between(0, 9)) {
            case 0:
                return withExponent(between(-64, 0x7FFE));
            case 1:
                return withExponent(kBias + between(-80, 80));
            case 2:
                return withExponent(between(-70, 70));
            case 3:
                return withExponent(0x7FFE - between(0, 70));
            case 4:
                return smallInteger();
            case 5:
                return coin() ? kPlusZero : kMinusZero;
            default:
                return withExponent(kBias + between(-1000, 1000));
        }
    }

    // An operand near `x` in magnitude: a few low bits changed, maybe a
    // neighbouring binade, maybe the other sign.
    Float80 near(Float80 x) {
        if (x.significand == 0) return any();
        Float80 y = x;
        // The shift is at least one, so the top bit is not flipped: a normal number stays normal
        // and a subnormal stays subnormal. A large shift changes only the last few bits, so that
        // subtracting the pair cancels almost everything.
        y.significand ^= bits() >> between(1, 64 - 1);
        if ((x.signExponent & 0x7FFF) != 0) y.significand |= kTop;
        if (coin()) y.signExponent ^= kMinus;
        const int e = x.signExponent & 0x7FFF;
        // The exponent moves only from 2 to 0x7FFD. One step further would pair a set top bit with
        // field 0 or reach 0x7FFF, and field 0 itself would become 1 with the top bit clear.
        if (between(0, 3) == 0 && e > 1 && e < 0x7FFE)
            y.signExponent = static_cast<std::uint16_t>(y.signExponent + (coin() ? 1 : -1));
        return y;
    }

  private:
    std::mt19937_64 rng_;
};

// Gives 0 for zeros and for subnormals of any size, so exponents computed from it are only
// approximate there.
int biasedOf(Float80 x) {
    return x.signExponent & 0x7FFF;
}

// Reports the first few differences with their operands, then only counts.
class Mismatches {
  public:
    void operator()(const std::string& what) {
        if (++count_ <= 8) ADD_FAILURE() << what;
    }
    // Runs when the test body ends, so the object has to be local to the test for the total to be
    // charged to it.
    ~Mismatches() { EXPECT_EQ(count_, 0) << "operations that differ from the x87"; }

  private:
    int count_ = 0;
};

void expectX87(Mismatches& report, const char* op, Float80 a, Float80 b, Float80 got, Fault fault,
               long double expected, bool zeroDivisor) {
    const Fault expectedFault = nativeFault(expected, zeroDivisor);
    // When both sides report the same fault the values are ignored; without a fault they must
    // match. The message is built only after this check, which keeps millions of agreeing pairs
    // cheap.
    if (fault == expectedFault && (fault != Fault::none || got == fromNative(expected))) return;
    report(show(a) + " " + op + " " + show(b) + ": soft " + show(got) + " " + show(fault) +
           ", x87 " + show(fromNative(expected)) + " " + show(expectedFault));
}

class SoftExtendedVsX87 : public testing::Test {
  protected:
    void SetUp() override {
        std::uint16_t control = 0;
        asm volatile("fnstcw %0" : "=m"(control));
        // Round to nearest and 64-bit precision, what the comparisons rely on.
        ASSERT_EQ(control & 0x0F00, 0x0300);
    }
};

// A pair for a binary operation, mixed from the generator's regions.
// `partner(a, biased)` makes an operand that puts the result near `biased`.
template <typename Partner, typename Special>
std::pair<Float80, Float80> pickPair(Operands& g, Partner partner, Special special) {
    Float80 a = g.any();
    // Four draws in ten go to special, which builds its own pair and ignores a. The operation
    // supplies both callables, because the exponent that steers a result differs between sums,
    // products and quotients.
    switch (g.between(0, 9)) {
        case 0:
            return {a, g.any()};
        case 1:
            return {a, g.near(a)};
        case 2:
            return {a, partner(a, biasedOf(a) + g.between(-70, 70))};
        case 3:
            return {a, partner(a, g.between(-70, 70))};  // at the subnormal edge
        case 4:
            return {a, partner(a, 0x7FFE + g.between(-3, 2))};  // at the overflow edge
        case 5:
            return {g.smallInteger(), g.smallInteger()};
        default:
            return special(g);
    }
}

TEST_F(SoftExtendedVsX87, AddAndSub) {
    Operands g(0x5EED0001);
    Mismatches report;
    // A sum is about as large as its larger operand, so the target exponent is used directly and a
    // is not needed.
    const auto partner = [&](Float80, int biased) { return g.withExponent(biased); };
    // Half an ulp of a, give or take: the exact sum then sits on or next to a tie.
    const auto tie = [&](Operands& r) {
        const Float80 a = r.withExponent(r.between(-70, 0x7FFE));
        // Half an ulp of a lies 64 binades below it, so b is a tie when it has exactly that
        // exponent and only its top bit set. Offsets from -2 to 1 also give amounts just under and
        // over that.
        return std::pair{a, r.withExponent(biasedOf(a) - 64 + r.between(-2, 1))};
    };
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        const auto [a, b] = pickPair(g, partner, tie);
        Fault fault = Fault::invalid;
        Float80 got = soft::add(a, b, fault);
        expectX87(report, "+", a, b, got, fault, native(a) + native(b), false);
        // fault still holds what add left, so sub must overwrite it, for example when a + b
        // overflows and a - b does not.
        got = soft::sub(a, b, fault);
        expectX87(report, "-", a, b, got, fault, native(a) - native(b), false);
    }
}

TEST_F(SoftExtendedVsX87, Mul) {
    Operands g(0x5EED0002);
    Mismatches report;
    const auto partner = [&](Float80 a, int biased) {
        // Biased exponents of a product add up with one bias too many, so this solves biased = ea
        // + eb - kBias for eb. With ea = kBias + 10 and a target of kBias, b gets kBias - 10.
        return g.withExponent(biased - biasedOf(a) + kBias);
    };
    // An odd f and an odd m with f*m of exactly 65 bits: the product is a tie.
    const auto tie = [&](Operands& r) {
        // Setting the two low bits makes f odd and at least 3.
        const std::uint64_t f = (r.bits() & 0xFFFFF) | 3;
        const std::uint64_t lo = (~std::uint64_t{0} / f) + 1;  // ceil(2^64 / f)
        // Draws m from lo to 2 * lo - 2, which puts f * m at 2^64 or more but below 2^65. For f =
        // 3, lo is 0x5555555555555556 and f * lo is 2^64 + 2.
        std::uint64_t m = lo + r.bits() % (lo - 1);
        // Both factors must be odd so that the product is odd. Its lowest bit is then the one just
        // past a 64-bit significand, worth exactly half an ulp; an even 65-bit product would fit
        // without rounding.
        m |= 1;
        const int shift = std::countl_zero(m);
        const Float80 factor = soft::fromInt64(static_cast<std::int64_t>(f));
        // Scaling by a power of two leaves the significands alone. This range also keeps the
        // product normal, so the rounding point stays at 64 bits and the tie is kept.
        const int scale = r.between(-16000, 16000);
        const Float80 a = f80(factor.significand, biasedOf(factor) + (r.coin() ? kMinus : 0));
        const Float80 b = r.withExponent(kBias + scale, m << shift);
        return std::pair{a, b};
    };
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        const auto [a, b] = pickPair(g, partner, tie);
        Fault fault = Fault::invalid;
        const Float80 got = soft::mul(a, b, fault);
        expectX87(report, "*", a, b, got, fault, native(a) * native(b), false);
    }
}

TEST_F(SoftExtendedVsX87, Div) {
    Operands g(0x5EED0003);
    Mismatches report;
    const auto partner = [&](Float80 a, int biased) {
        // Dividing subtracts the exponents and loses the bias, so this solves biased = ea - eb +
        // kBias for eb.
        return g.withExponent(biasedOf(a) - biased + kBias);
    };
    // Exact quotients, and small subnormals over small numbers, where the
    // quotient can fall exactly halfway between two subnormals.
    const auto special = [&](Operands& r) {
        if (r.coin()) {
            const std::int64_t p = r.between(1, 1 << 30);
            const std::int64_t q = r.between(1, 1 << 30);
            // p and q are at most 2^30, so p * q is at most 2^60 and fits in an int64. The
            // quotient is exactly q or -p.
            return std::pair{soft::fromInt64(p * q), soft::fromInt64(r.coin() ? p : -q)};
        }
        // Leaves between 1 and 24 random bits as a subnormal. Three such units divided by 2 give
        // 1.5, a tie that goes to 2. The value can also be zero, and with a zero divisor from
        // smallInteger that tests 0 / 0.
        const Float80 small = f80(r.bits() >> r.between(40, 63), r.coin() ? kMinus : 0);
        return std::pair{small, r.coin() ? r.smallInteger() : pow2(r.between(-3, 3))};
    };
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        const auto [a, b] = pickPair(g, partner, special);
        // Starts as none, so an expected fault is matched only if div writes it.
        Fault fault = Fault::none;
        const Float80 got = soft::div(a, b, fault);
        // A significand of 0 covers a zero divisor of either sign; a subnormal divisor has a
        // nonzero one.
        expectX87(report, "/", a, b, got, fault, native(a) / native(b), b.significand == 0);
    }
}

TEST_F(SoftExtendedVsX87, Sqrt) {
    Operands g(0x5EED0004);
    Mismatches report;
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        Float80 x = g.any();
        if (g.between(0, 2) == 0) {
            // Squares of 32-bit numbers and their neighbours, scaled by any power of 4.
            const std::uint64_t s = g.bits() >> 32;
            // With s = 3 this gives 8, 9 or 10, so the root is exact or just to one side of an
            // exact value.
            const std::uint64_t square = s * s + static_cast<std::uint64_t>(g.between(-1, 1));
            // For s = 0 the -1 wraps round to all ones, which the upper bound rejects. Zero is
            // rejected because countl_zero would return 64, too large a shift for the line that
            // normalizes it.
            if (square != 0 && square < ~std::uint64_t{0}) {
                const int shift = std::countl_zero(square);
                // 63 - shift is the binary exponent of square, and adding an even number
                // multiplies by a power of 4, so a perfect square stays one. withExponent also
                // picks a random sign, so about half of these inputs must be reported as invalid.
                x = g.withExponent(kBias + 63 - shift + 2 * g.between(-8000, 8000),
                                   square << shift);
            }
        }
        Fault fault = Fault::none;
        const Float80 got = soft::sqrt(x, fault);
        expectX87(report, "sqrt", x, {}, got, fault, __builtin_sqrtl(native(x)), false);
    }
}

TEST_F(SoftExtendedVsX87, NarrowingConversions) {
    Operands g(0x5EED0005);
    Mismatches report;
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        // The float and double ranges, their edges, and a few low bits set
        // just where each format rounds.
        const int floatEdge = g.coin() ? kBias + 128 : kBias - 126 - 24;
        // As in the float line above, one edge is the first binade past the largest finite value,
        // 2^1024. The other is half the smallest subnormal, 2^-1075, where results turn to zero.
        const int doubleEdge = g.coin() ? kBias + 1024 : kBias - 1022 - 53;
        Float80 x;
        switch (g.between(0, 5)) {
            case 0:
                x = g.withExponent(floatEdge + g.between(-3, 3));
                break;
            case 1:
                x = g.withExponent(doubleEdge + g.between(-3, 3));
                break;
            case 2:
                x = g.withExponent(kBias + g.between(-160, 160));
                break;
            case 3:
                x = g.withExponent(kBias + g.between(-1100, 1100));
                break;
            default:
                x = g.any();
                break;
        }
        const long double v = native(x);
        Fault fault = Fault::invalid;
        const float f = soft::toFloat(x, fault);
        // Relies on the native conversion rounding once, from the full 64-bit significand straight
        // to float.
        const float nf = static_cast<float>(v);
        const Fault floatFault = std::isinf(nf) ? Fault::overflow : Fault::none;
        if (fault != floatFault || (fault == Fault::none && std::bit_cast<std::uint32_t>(f) !=
                                                                std::bit_cast<std::uint32_t>(nf))) {
            report("toFloat " + show(x) + ": " + std::to_string(f) + " " + show(fault));
        }
        const double dv = soft::toDouble(x, fault);
        const double nd = static_cast<double>(v);
        const Fault doubleFault = std::isinf(nd) ? Fault::overflow : Fault::none;
        if (fault != doubleFault ||
            (fault == Fault::none &&
             std::bit_cast<std::uint64_t>(dv) != std::bit_cast<std::uint64_t>(nd))) {
            report("toDouble " + show(x) + ": " + std::to_string(dv) + " " + show(fault));
        }
    }
}

TEST_F(SoftExtendedVsX87, WideningConversions) {
    Operands g(0x5EED0006);
    Mismatches report;
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        // The signed shift spreads the magnitudes from the full 64 bits down to 0 or -1.
        const std::int64_t k = static_cast<std::int64_t>(g.bits()) >> g.between(0, 63);
        // A 64-bit significand holds any int64, so the native conversion is exact and the two must
        // be equal.
        if (soft::fromInt64(k) != fromNative(static_cast<long double>(k))) {
            report("fromInt64 " + std::to_string(k));
        }
        std::uint32_t fb = static_cast<std::uint32_t>(g.bits());
        // An exponent field of all ones is an infinity or a NaN. Clearing its top bit leaves 0x7F,
        // a finite number with magnitude in [1, 2).
        if (((fb >> 23) & 0xFF) == 0xFF) fb &= ~(std::uint32_t{1} << 30);
        // The mask keeps the sign and clears the exponent field. The largest shift, 23, clears the
        // fraction too and gives a signed zero.
        if (g.coin()) fb &= 0x80000000U | (0x007FFFFFU >> g.between(0, 23));  // float subnormals
        const float f = std::bit_cast<float>(fb);
        if (soft::fromFloat(f) != fromNative(static_cast<long double>(f))) {
            report("fromFloat " + std::to_string(fb));
        }
        std::uint64_t db = g.bits();
        // The same repair for double: field 0x7FF becomes 0x3FF, and the magnitude again falls in
        // [1, 2).
        if (((db >> 52) & 0x7FF) == 0x7FF) db &= ~(std::uint64_t{1} << 62);
        if (g.coin())
            db &= 0x8000000000000000U |
                  (0x000FFFFFFFFFFFFFU >> g.between(0, 52));  // double subnormals
        const double dv = std::bit_cast<double>(db);
        if (soft::fromDouble(dv) != fromNative(static_cast<long double>(dv))) {
            report("fromDouble " + std::to_string(db));
        }
    }
}

TEST_F(SoftExtendedVsX87, IntegralsAndOrder) {
    Operands g(0x5EED0007);
    Mismatches report;
    const int n = pairCount();
    for (int i = 0; i < n; ++i) {
        Float80 x = g.any();
        // Runs from eighths to beyond 2^64, across exponent 63, where the last fraction bit
        // disappears.
        if (g.coin()) x = g.withExponent(kBias + g.between(-3, 66));
        if (g.between(0, 3) == 0) {  // exact halves
            x = soft::fromInt64(g.between(-100000, 100000));
            // Taking one from the exponent halves exactly, so 5 becomes 2.5. Zero is left alone,
            // because its exponent field is 0 and the subtraction would borrow from the sign bit.
            x = f80(x.significand, x.signExponent - (x.significand != 0 ? 1 : 0));
        }
        const long double v = native(x);
        // rintl follows the current rounding mode, which the fixture has checked to be nearest,
        // with ties to even.
        if (soft::roundToIntegral(x) != fromNative(__builtin_rintl(v))) report("round " + show(x));
        if (soft::floorIntegral(x) != fromNative(__builtin_floorl(v))) report("floor " + show(x));
        if (soft::isIntegral(x) != (__builtin_floorl(v) == v)) report("isIntegral " + show(x));
        if (soft::isNegative(x) != (v < 0) || soft::isZero(x) != (v == 0))
            report("sign " + show(x));

        // As the x87's integer store rounds it.
        const long double w = __builtin_rintl(v);
        Fault fault = Fault::none;
        const std::int64_t k = soft::roundToInt64(x, fault);
        // Tests the value after rounding. Both bounds are exact in long double; -2^63 is included
        // and 2^63 is not, since the largest int64 is 2^63 - 1.
        const bool inRange = w >= -0x1p63L && w < 0x1p63L;
        // The cast of w comes after inRange because converting a value outside the int64 range is
        // undefined.
        if (fault != (inRange ? Fault::none : Fault::invalid) ||
            (inRange && k != static_cast<std::int64_t>(w))) {
            report("roundToInt64 " + show(x));
        }

        // A close neighbour makes compare decide on low significand bits, which two unrelated
        // operands seldom do.
        const Float80 y = g.coin() ? g.near(x) : g.any();
        const long double u = native(y);
        const int order = v < u ? -1 : (v > u ? 1 : 0);
        if (soft::compare(x, y) != order || soft::compare(x, x) != 0) {
            report("compare " + show(x) + " " + show(y));
        }
    }
}

#endif

}  // namespace
