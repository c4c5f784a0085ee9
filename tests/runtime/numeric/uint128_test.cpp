#include "runtime/numeric/uint128.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

using numeric::soft::divideWide;
using numeric::soft::divideWideByDigits;

#if defined(__SIZEOF_INT128__)

// Against the compiler's own 128-bit division. The digit-wise division is
// what 32-bit hosts run (and every host without the one-instruction divide);
// its quotient digits are estimated and corrected, so the operands cover
// divisors of every length and dividends just below the divisor's limit,
// where the estimates are furthest off.
TEST(UInt128, DivideWideMatchesTheBuiltInDivision) {
    std::mt19937_64 rng(0x5EED0C01);
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    int mismatches = 0;
    for (int i = 0; i < 200000 && mismatches < 8; ++i) {
        std::uint64_t divisor = rng() >> (rng() % 64);
        if (divisor == 0) divisor = 1;
        if (i % 7 == 0) divisor |= std::uint64_t{1} << 63;
        if (i % 11 == 0) divisor = (divisor | 0xFFFFFFFF) & ~(std::uint64_t{1} << (rng() % 32));
        std::uint64_t high = rng() % divisor;
        if (i % 3 == 0) high = divisor - 1 - (rng() & 3) % divisor;
        const std::uint64_t low = i % 5 == 0 ? kAllOnes - (rng() & 7) : rng();
        const unsigned __int128 n = (static_cast<unsigned __int128>(high) << 64) | low;
        const auto q = static_cast<std::uint64_t>(n / divisor);
        const auto r = static_cast<std::uint64_t>(n % divisor);
        std::uint64_t rest = 0;
        const std::uint64_t byDigits = divideWideByDigits(high, low, divisor, rest);
        std::uint64_t rest2 = 0;
        const std::uint64_t wide = divideWide(high, low, divisor, rest2);
        if (byDigits != q || rest != r || wide != q || rest2 != r) {
            ++mismatches;
            ADD_FAILURE() << std::hex << high << ':' << low << " / " << divisor;
        }
    }
}

#endif

TEST(UInt128, DivideWideEdges) {
    constexpr std::uint64_t kAllOnes = ~std::uint64_t{0};
    struct Case {
        std::uint64_t high, low, divisor, quotient, rest;
    };
    const Case cases[] = {
        {0, 7, 1, 7, 0},
        {0, kAllOnes, kAllOnes, 1, 0},
        // the largest quotient and remainder
        {kAllOnes - 1, kAllOnes, kAllOnes, kAllOnes, kAllOnes - 1},
        {1, 0, 2, std::uint64_t{1} << 63, 0},
        {0x7FFFFFFF, kAllOnes, std::uint64_t{1} << 31, kAllOnes, (std::uint64_t{1} << 31) - 1},
    };
    for (const Case& c : cases) {
        std::uint64_t rest = 0;
        EXPECT_EQ(divideWideByDigits(c.high, c.low, c.divisor, rest), c.quotient) << c.divisor;
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(divideWide(c.high, c.low, c.divisor, rest), c.quotient) << c.divisor;
        EXPECT_EQ(rest, c.rest);
    }
    // Worked out when compiled, as the power series' constants are.
    constexpr std::uint64_t kCompiled = [] {
        std::uint64_t rest = 0;
        return divideWide(2, 5, 3, rest);
    }();
    EXPECT_EQ(kCompiled, 0xAAAAAAAAAAAAAAACull);
}

}  // namespace
