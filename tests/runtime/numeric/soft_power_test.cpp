#include "runtime/numeric/soft_power.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "runtime/numeric/soft_extended.hpp"
#include "support/float80_text.hpp"

namespace {

using numeric::Fault;
using numeric::Float80;
namespace soft = numeric::soft;

using testing_support::show;

Float80 pow(Float80 x, Float80 y) {
    Fault fault = Fault::invalid;
    const Float80 result = soft::powPositive(x, y, fault);
    EXPECT_EQ(fault, Fault::none) << show(x) << " ^ " << show(y);
    return result;
}

// A positive finite value from anywhere in the range, subnormals included.
Float80 anyPositive(std::mt19937_64& rng) {
    const std::uint64_t bits = rng();
    const int biased = static_cast<int>(rng() % 0x7FFF);
    return biased == 0
               ? Float80{bits >> (rng() % 64) | 1, 0}
               : Float80{bits | (std::uint64_t{1} << 63), static_cast<std::uint16_t>(biased)};
}

// Where the power has a correctly rounded counterpart among the basic
// operations, it must give exactly that: within 2^-105 of the exact value, it
// can only differ next to a halfway point, which these random operands miss.
TEST(SoftPower, MatchesTheCorrectlyRoundedOperations) {
    std::mt19937_64 rng(0x5EED0101);
    const Float80 half = soft::fromDouble(0.5);
    const Float80 one = soft::fromInt64(1);
    const Float80 two = soft::fromInt64(2);
    const Float80 minusOne = soft::fromInt64(-1);
    int mismatches = 0;
    for (int i = 0; i < 20000; ++i) {
        const Float80 x = anyPositive(rng);
        Fault fault = Fault::none;
        const Float80 root = soft::sqrt(x, fault);
        const Float80 square = soft::mul(x, x, fault);
        const Fault squareFault = fault;
        const Float80 inverse = soft::div(one, x, fault);
        const Fault inverseFault = fault;
        if (!(pow(x, half) == root)) ++mismatches;
        if (!(pow(x, one) == x)) ++mismatches;
        Fault powFault = Fault::none;
        const Float80 p2 = soft::powPositive(x, two, powFault);
        if (powFault != squareFault || (squareFault == Fault::none && !(p2 == square)))
            ++mismatches;
        const Float80 pm1 = soft::powPositive(x, minusOne, powFault);
        if (powFault != inverseFault || (inverseFault == Fault::none && !(pm1 == inverse)))
            ++mismatches;
        if (mismatches > 0) {
            ADD_FAILURE() << "at " << show(x);
            break;
        }
    }
}

TEST(SoftPower, ExactPowersAndTheEdgesOfTheRange) {
    struct Case {
        double x, y;
        Float80 result;
        Fault fault;
    };
    const Case cases[] = {
        // 3^40 = 12157665459056928801 has 64 bits: exact.
        {3, 40, Float80{12157665459056928801ull, 16383 + 63}, Fault::none},
        {0.25, -1.5, soft::fromInt64(8), Fault::none},
        {1e-300, 0, soft::fromInt64(1), Fault::none},
        {1, -1e300, soft::fromInt64(1), Fault::none},
        {2, -16445, Float80{1, 0}, Fault::none},    // the smallest subnormal
        {2, -16446, Float80{0, 0}, Fault::none},    // half of it: a tie, to even
        {2, -16443.5, Float80{3, 0}, Fault::none},  // 2^1.5 units, rounded
        {2, 16383, Float80{std::uint64_t{1} << 63, 0x7FFE}, Fault::none},
        {2, 16384, {}, Fault::overflow},
        {0.5, -16384, {}, Fault::overflow},
        {10, 1e10, {}, Fault::overflow},
        {10, -1e10, Float80{0, 0}, Fault::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + " ^ " + std::to_string(c.y));
        Fault fault = Fault::invalid;
        const Float80 got = soft::powPositive(soft::fromDouble(c.x), soft::fromDouble(c.y), fault);
        EXPECT_EQ(fault, c.fault);
        if (c.fault == Fault::none) {
            EXPECT_EQ(show(got), show(c.result));
        }
    }
    EXPECT_TRUE(soft::isOddIntegral(soft::fromInt64(-27)));
    EXPECT_FALSE(soft::isOddIntegral(soft::fromInt64(1 << 20)));
    EXPECT_TRUE(soft::isOddIntegral(Float80{(std::uint64_t{1} << 63) | 1, 16383 + 63}));
    EXPECT_FALSE(soft::isOddIntegral(soft::fromDouble(1e300)));
}

#if defined(__x86_64__) || defined(__i386__)

// The C library reads decimal numbers correctly rounded into long double.
TEST(SoftPower, PowersOfTenAsTheLibraryReadsThem) {
    for (int n = 0; n <= 4932; n += (n < 400 || n > 4880) ? 1 : 7) {
        const std::string text = "1e" + std::to_string(n);
        const long double expected = std::strtold(text.c_str(), nullptr);
        Float80 bits;
        std::memcpy(static_cast<void*>(&bits), &expected, 10);
        Fault fault = Fault::invalid;
        EXPECT_EQ(show(soft::powerOfTen(n, fault)), show(bits)) << n;
        EXPECT_EQ(fault, Fault::none);
    }
    Fault fault = Fault::none;
    soft::powerOfTen(4933, fault);
    EXPECT_EQ(fault, Fault::overflow);
}

// Against the x87's own powl on operands of every size: within one unit in
// the last place (the library's powl is not always correctly rounded).
TEST(SoftPower, CloseToTheLibraryPower) {
    std::mt19937_64 rng(0x5EED0102);
    std::uniform_real_distribution<double> exponent(-60, 60);
    for (int i = 0; i < 10000; ++i) {
        const Float80 x = anyPositive(rng);
        long double xv = 0;
        std::memcpy(&xv, &x, 10);
        // y so that the result stays in range: up to |16000 / log2 x|.
        const double scale = 16000.0 / std::max(1.0, std::abs(static_cast<double>(std::log2(xv))));
        const double yv = exponent(rng) * scale / 60;
        const long double expected = std::pow(xv, static_cast<long double>(yv));
        Fault fault = Fault::invalid;
        const Float80 got = soft::powPositive(x, soft::fromDouble(yv), fault);
        ASSERT_EQ(fault, Fault::none);
        long double gotValue = 0;
        std::memcpy(&gotValue, &got, 10);
        const long double ulp = std::nextafterl(expected, HUGE_VALL) - expected;
        EXPECT_LE(std::fabs(gotValue - expected), ulp) << show(x) << " ^ " << yv;
    }
}

#endif

}  // namespace
