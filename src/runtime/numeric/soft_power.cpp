#include "runtime/numeric/soft_power.hpp"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

#include "runtime/numeric/soft_extended.hpp"

namespace numeric::soft {

namespace {

using u128 = UInt128;

using layout::kBias;
constexpr u128 kWideTop = u128{1} << 127;

// A working value with twice the extended format's precision: the sign,
// significand * 2^exponent, the significand either 0 or with bit 127 set.
// Every operation truncates to 128 bits, an error of at most 2^-127 of the
// result, so a few dozen of them stay far below the final rounding.
struct Wide {
    bool negative = false;
    int exponent = 0;
    u128 significand = 0;

    constexpr bool zero() const { return significand == 0; }
};

constexpr Wide normalised(bool negative, int exponent, u128 m) {
    if (m == 0) return {};
    const int lead = leadingZeros(m);
    return {negative, exponent - lead, m << lead};
}

constexpr Wide wideOf(Float80 x) {
    const int biased = x.signExponent & 0x7FFF;
    return normalised((x.signExponent & 0x8000) != 0, (biased == 0 ? 1 : biased) - kBias - 63,
                      x.significand);
}

constexpr Wide wideOf(std::int64_t n) {
    const auto bits = static_cast<std::uint64_t>(n);
    return normalised(n < 0, 0, n < 0 ? ~bits + 1 : bits);
}

constexpr Wide negated(Wide a) {
    a.negative = !a.negative;
    return a;
}

constexpr Wide twice(Wide a) {
    if (!a.zero()) ++a.exponent;
    return a;
}

constexpr Wide times(Wide a, Wide b) {
    if (a.zero() || b.zero()) return {};
    const auto aHigh = static_cast<std::uint64_t>(a.significand >> 64);
    const auto aLow = static_cast<std::uint64_t>(a.significand);
    const auto bHigh = static_cast<std::uint64_t>(b.significand >> 64);
    const auto bLow = static_cast<std::uint64_t>(b.significand);
    const u128 lowLow = u128{aLow} * bLow;
    const u128 lowHigh = u128{aLow} * bHigh;
    const u128 highLow = u128{aHigh} * bLow;
    const u128 middle =
        (lowLow >> 64) + static_cast<std::uint64_t>(lowHigh) + static_cast<std::uint64_t>(highLow);
    u128 high = u128{aHigh} * bHigh + (lowHigh >> 64) + (highLow >> 64) + (middle >> 64);
    int exponent = a.exponent + b.exponent + 128;
    // The product of two significands in [2^127, 2^128) lies in [2^254, 2^256).
    if ((high & kWideTop) == 0) {
        high = (high << 1) | ((middle >> 63) & 1);
        --exponent;
    }
    return {a.negative != b.negative, exponent, high};
}

constexpr Wide plus(Wide a, Wide b) {
    if (a.zero()) return b;
    if (b.zero()) return a;
    if (b.exponent > a.exponent || (b.exponent == a.exponent && b.significand > a.significand))
        std::swap(a, b);
    const int distance = a.exponent - b.exponent;
    const u128 aligned = distance >= 128 ? 0 : b.significand >> distance;
    if (a.negative != b.negative)
        return normalised(a.negative, a.exponent, a.significand - aligned);
    const u128 sum = a.significand + aligned;
    if (sum < a.significand) return {a.negative, a.exponent + 1, (sum >> 1) | kWideTop};
    return {a.negative, a.exponent, sum};
}

constexpr Wide minus(Wide a, Wide b) {
    return plus(a, negated(b));
}

// a / b for b != 0, by long division to a full 128-bit quotient.
constexpr Wide quotient(Wide a, Wide b) {
    if (a.zero()) return {};
    u128 rest = a.significand;
    u128 q = 0;
    if (rest >= b.significand) {
        q = 1;
        rest -= b.significand;
    }
    int steps = 1;
    // rest < b throughout; a carry out of the shift means 2 * rest >= 2^128 > b.
    while ((q & kWideTop) == 0) {
        const bool carry = (rest & kWideTop) != 0;
        rest <<= 1;
        q <<= 1;
        if (carry || rest >= b.significand) {
            rest -= b.significand;
            q |= 1;
        }
        ++steps;
    }
    return {a.negative != b.negative, a.exponent - b.exponent - (steps - 1), q};
}

// a / n for a small n, to a full 128-bit quotient.
constexpr Wide over(Wide a, std::uint32_t n) {
    if (a.zero()) return {};
    const auto high = static_cast<std::uint64_t>(a.significand >> 64);
    std::uint64_t rest = 0;
    const std::uint64_t low =
        divideWide(high % n, static_cast<std::uint64_t>(a.significand), n, rest);
    const u128 q = (u128{high / n} << 64) | low;
    // The bits that normalising frees at the bottom, from the remainder.
    const int lead = leadingZeros(q);
    const u128 more = u128{rest} << lead;
    std::uint64_t unused = 0;
    const std::uint64_t extra = divideWide(static_cast<std::uint64_t>(more >> 64),
                                           static_cast<std::uint64_t>(more), n, unused);
    return {a.negative, a.exponent - lead, (q << lead) | extra};
}

// A term that no longer reaches the lowest bit of the sum ends a series.
constexpr bool negligible(const Wide& term, const Wide& sum) {
    return term.zero() || term.exponent + 130 < sum.exponent;
}

// atanh(s) = s + s^3/3 + s^5/5 + ..., for |s| <= 1/3.
constexpr Wide atanhSeries(Wide s) {
    if (s.zero()) return {};
    const Wide square = times(s, s);
    Wide sum = s;
    Wide power = s;
    for (std::uint32_t k = 3;; k += 2) {
        power = times(power, square);
        const Wide term = over(power, k);
        if (negligible(term, sum)) break;
        sum = plus(sum, term);
    }
    return sum;
}

// e^r = 1 + r + r^2/2! + ..., for |r| below about 0.35.
constexpr Wide exponentialSeries(Wide r) {
    Wide sum = wideOf(std::int64_t{1});
    Wide term = sum;
    for (std::uint32_t n = 1;; ++n) {
        term = over(times(term, r), n);
        if (negligible(term, sum)) break;
        sum = plus(sum, term);
    }
    return sum;
}

// ln 2 = 2 atanh(1/3), and 1 / ln 2, worked out when this is compiled.
constexpr Wide kLn2 = twice(atanhSeries(over(wideOf(std::int64_t{1}), 3)));
constexpr Wide kInverseLn2 = quotient(wideOf(std::int64_t{1}), kLn2);

// ln x for x > 0: x = m * 2^e with m in [sqrt(1/2), sqrt(2)), so that
// ln m = 2 atanh((m - 1) / (m + 1)) converges fast and e ln 2 never cancels
// against it.
Wide naturalLog(Float80 x) {
    const int biased = x.signExponent & 0x7FFF;
    std::uint64_t significand = x.significand;
    const int lead = std::countl_zero(significand);
    significand <<= lead;
    int e = (biased == 0 ? 1 : biased) - kBias - lead;
    constexpr std::uint64_t kSqrt2 = 0xB504F333F9DE6484;  // sqrt(2) * 2^63, rounded
    int mExponent = -63;
    if (significand >= kSqrt2) {
        ++e;
        mExponent = -64;
    }
    const Wide m = normalised(false, mExponent, significand);
    const Wide one = wideOf(std::int64_t{1});
    const Wide lnM = twice(atanhSeries(quotient(minus(m, one), plus(m, one))));
    return plus(times(wideOf(std::int64_t{e}), kLn2), lnM);
}

// 5^n for the n whose power fits in 128 bits, for the console's usual
// exponents.
constexpr int kExactFives = 56;  // 5^55 < 2^128 < 5^56
constexpr std::array<u128, kExactFives> kPowersOfFive = [] {
    std::array<u128, kExactFives> powers{};
    powers[0] = 1;
    for (int i = 1; i < kExactFives; ++i) powers[i] = powers[i - 1] * 5;
    return powers;
}();

}  // namespace

Float80 powPositive(Float80 x, Float80 y, Fault& fault) noexcept {
    fault = Fault::none;
    const Wide lnResult = times(wideOf(y), naturalLog(x));
    if (lnResult.zero()) return fromInt64(1);
    // The power of two nearest the result, k, and the rest, e^r with
    // |r| <= ln(2)/2 and a little.
    const Wide log2Result = times(lnResult, kInverseLn2);
    if (log2Result.exponent + 127 >= 15) {  // |log2 result| >= 2^15: far out of range
        if (log2Result.negative) return fromInt64(0);
        fault = Fault::overflow;
        return fromInt64(0);
    }
    const int shift = -log2Result.exponent;  // at least 113
    std::int64_t k = 0;
    if (shift <= 128) {
        const u128 whole = shift == 128 ? 0 : log2Result.significand >> shift;
        const bool half = ((log2Result.significand >> (shift - 1)) & 1) != 0;
        k = static_cast<std::int64_t>(static_cast<std::uint64_t>(whole)) + (half ? 1 : 0);
        if (log2Result.negative) k = -k;
    }
    const Wide r = minus(lnResult, times(wideOf(k), kLn2));
    const Wide scaled = exponentialSeries(r);
    return fromScaled(false, scaled.significand, scaled.exponent + static_cast<int>(k), fault);
}

bool isOddIntegral(Float80 x) noexcept {
    const int unbiased = (x.signExponent & 0x7FFF) - kBias;
    if (x.significand == 0 || unbiased < 0 || unbiased > 63) return false;
    return ((x.significand >> (63 - unbiased)) & 1) != 0;
}

Float80 powerOfTen(int n, Fault& fault) noexcept {
    fault = Fault::none;
    if (n > 4932) {  // 10^4933 is beyond the largest extended value
        fault = Fault::overflow;
        return fromInt64(0);
    }
    if (n < 0) n = 0;
    // 10^n = 5^n * 2^n.
    if (n < kExactFives) return fromScaled(false, kPowersOfFive[n], n, fault);
    // Beyond the table, 5^n as an exact integer in 32-bit limbs, lowest
    // first; 5^4932 needs 11452 bits. One limb more stays zero for the window
    // read below.
    std::array<std::uint32_t, 360> limbs{};
    limbs[0] = 1;
    int used = 1;
    for (int left = n; left > 0;) {
        const int step = left < 13 ? left : 13;  // 5^13 fits in 32 bits
        std::uint64_t factor = 1;
        for (int i = 0; i < step; ++i) factor *= 5;
        std::uint64_t carry = 0;
        for (int i = 0; i < used; ++i) {
            const std::uint64_t product = limbs[i] * factor + carry;
            limbs[i] = static_cast<std::uint32_t>(product);
            carry = product >> 32;
        }
        if (carry != 0) limbs[used++] = static_cast<std::uint32_t>(carry);
        left -= step;
    }
    // The top 128 bits, with anything non-zero below them kept in the lowest.
    const int bits = 32 * used - std::countl_zero(limbs[used - 1]);
    const int drop = bits - 128;  // positive: 5^n > 2^128 here
    const int first = drop / 32;
    const int offset = drop % 32;
    u128 top = 0;
    for (int k = 3; k >= 0; --k) {
        const std::uint32_t low = limbs[first + k] >> offset;
        const std::uint32_t high = offset == 0 ? 0 : limbs[first + k + 1] << (32 - offset);
        top = (top << 32) | (low | high);
    }
    bool sticky = (limbs[first] & ((std::uint32_t{1} << offset) - 1)) != 0;
    for (int i = 0; i < first && !sticky; ++i) sticky = limbs[i] != 0;
    return fromScaled(false, top | (sticky ? 1 : 0), drop + n, fault);
}

}  // namespace numeric::soft
