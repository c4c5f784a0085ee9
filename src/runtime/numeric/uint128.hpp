#pragma once
// The unsigned 128-bit integer the software arithmetic works in.

// The unsigned 128-bit integer the software arithmetic works in: the
// compiler's own where it has one (64-bit hosts), else two 64-bit halves with
// the same operations but division (32-bit hosts such as Arm and i386), which
// divideWide below does for both. The software
// arithmetic's unit tests are also built with STARFIELD_PORTABLE_UINT128
// defined (tests/CMakeLists.txt), which picks the halves on a 64-bit host
// too, so that they are checked against the coprocessor natively.

#include <bit>
#include <cstdint>
#include <type_traits>

namespace numeric::soft {

#if defined(__SIZEOF_INT128__) && !defined(STARFIELD_PORTABLE_UINT128)

using UInt128 = unsigned __int128;

#else

class UInt128 {
  public:
    constexpr UInt128() = default;
    constexpr UInt128(std::uint64_t low) : high_(0), low_(low) {}  // NOLINT: like the built-in type
    constexpr UInt128(std::uint64_t high, std::uint64_t low) : high_(high), low_(low) {}

    constexpr explicit operator std::uint64_t() const { return low_; }

    friend constexpr bool operator==(UInt128 a, UInt128 b) = default;
    friend constexpr bool operator<(UInt128 a, UInt128 b) {
        return a.high_ != b.high_ ? a.high_ < b.high_ : a.low_ < b.low_;
    }
    friend constexpr bool operator>(UInt128 a, UInt128 b) { return b < a; }
    friend constexpr bool operator<=(UInt128 a, UInt128 b) { return !(b < a); }
    friend constexpr bool operator>=(UInt128 a, UInt128 b) { return !(a < b); }

    friend constexpr UInt128 operator~(UInt128 a) { return {~a.high_, ~a.low_}; }
    friend constexpr UInt128 operator&(UInt128 a, UInt128 b) {
        return {a.high_ & b.high_, a.low_ & b.low_};
    }
    friend constexpr UInt128 operator|(UInt128 a, UInt128 b) {
        return {a.high_ | b.high_, a.low_ | b.low_};
    }
    friend constexpr UInt128 operator<<(UInt128 a, int n) {
        if (n == 0) return a;
        if (n >= 128) return {};
        if (n >= 64) return {a.low_ << (n - 64), 0};
        return {(a.high_ << n) | (a.low_ >> (64 - n)), a.low_ << n};
    }
    friend constexpr UInt128 operator>>(UInt128 a, int n) {
        if (n == 0) return a;
        if (n >= 128) return {};
        if (n >= 64) return {0, a.high_ >> (n - 64)};
        return {a.high_ >> n, (a.low_ >> n) | (a.high_ << (64 - n))};
    }
    friend constexpr UInt128 operator+(UInt128 a, UInt128 b) {
        const std::uint64_t low = a.low_ + b.low_;
        return {a.high_ + b.high_ + (low < a.low_ ? 1 : 0), low};
    }
    friend constexpr UInt128 operator-(UInt128 a, UInt128 b) {
        return {a.high_ - b.high_ - (a.low_ < b.low_ ? 1 : 0), a.low_ - b.low_};
    }
    // The low 128 bits of the product, as for the built-in type.
    friend constexpr UInt128 operator*(UInt128 a, UInt128 b) {
        const UInt128 low = product(a.low_, b.low_);
        return {low.high_ + a.high_ * b.low_ + a.low_ * b.high_, low.low_};
    }
    constexpr UInt128& operator+=(UInt128 b) { return *this = *this + b; }
    constexpr UInt128& operator-=(UInt128 b) { return *this = *this - b; }
    constexpr UInt128& operator|=(UInt128 b) { return *this = *this | b; }
    constexpr UInt128& operator<<=(int n) { return *this = *this << n; }
    constexpr UInt128& operator>>=(int n) { return *this = *this >> n; }
    constexpr UInt128& operator++() { return *this = *this + 1; }
    constexpr UInt128& operator--() { return *this = *this - 1; }

  private:
    // The full product of two 64-bit numbers, from 32-bit pieces.
    static constexpr UInt128 product(std::uint64_t a, std::uint64_t b) {
        const std::uint64_t aLow = a & 0xFFFFFFFF, aHigh = a >> 32;
        const std::uint64_t bLow = b & 0xFFFFFFFF, bHigh = b >> 32;
        const std::uint64_t lowLow = aLow * bLow;
        const std::uint64_t lowHigh = aLow * bHigh;
        const std::uint64_t highLow = aHigh * bLow;
        const std::uint64_t middle =
            (lowLow >> 32) + (lowHigh & 0xFFFFFFFF) + (highLow & 0xFFFFFFFF);
        return {aHigh * bHigh + (lowHigh >> 32) + (highLow >> 32) + (middle >> 32),
                (middle << 32) | (lowLow & 0xFFFFFFFF)};
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#endif

// (high * 2^64 + low) / divisor for high < divisor, so that the quotient fits
// in 64 bits; the remainder goes to rest. This is the one division of the
// 128-bit values: the two halves have no operator / of their own, because the
// obvious one, a bit a step, cost hundreds of nanoseconds a quotient.
//
// Knuth's long division in base 2^32 (as Hacker's Delight gives it for
// 64-by-32 bits): each 32-bit quotient digit is estimated from the divisor's
// top digit and corrected at most twice. Its 64-bit divisions are the
// processor's own on 64-bit hosts.
constexpr std::uint64_t divideWideByDigits(std::uint64_t high, std::uint64_t low,
                                           std::uint64_t divisor, std::uint64_t& rest) {
    constexpr std::uint64_t kDigit = std::uint64_t{1} << 32;
    // Normalised, the divisor's top digit makes each estimate at most 2 too big.
    const int shift = std::countl_zero(divisor);
    const std::uint64_t v = divisor << shift;
    const std::uint64_t vHigh = v >> 32;
    const std::uint64_t vLow = v & (kDigit - 1);
    const std::uint64_t top = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    const std::uint64_t bottom = low << shift;
    const std::uint64_t digits[2] = {bottom >> 32, bottom & (kDigit - 1)};

    // `partial` is the running remainder with the next digit still to come.
    std::uint64_t partial = top;
    std::uint64_t quotient = 0;
    for (const std::uint64_t digit : digits) {
        std::uint64_t q = partial / vHigh;
        std::uint64_t r = partial - q * vHigh;
        while (q >= kDigit || q * vLow > ((r << 32) | digit)) {
            --q;
            r += vHigh;
            if (r >= kDigit) break;
        }
        partial = (partial << 32) + digit - q * v;  // modulo 2^64, exact below v
        quotient = (quotient << 32) | q;
    }
    rest = partial >> shift;
    return quotient;
}

#if defined(__x86_64__) && defined(__SIZEOF_INT128__) && !defined(STARFIELD_PORTABLE_UINT128)

inline constexpr bool kOneInstructionDivide = true;

constexpr std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                   std::uint64_t& rest) {
    // The processor divides 128 by 64 bits in one instruction, which the
    // compiler only reaches through a library call that first checks for a
    // quotient too large; high < divisor already rules that out.
    if (std::is_constant_evaluated()) return divideWideByDigits(high, low, divisor, rest);
    std::uint64_t quotient = 0;
    asm("divq %[divisor]"
        : "=a"(quotient), "=d"(rest)
        : [divisor] "rm"(divisor), "a"(low), "d"(high)
        : "cc");
    return quotient;
}

#else

// Here divideWide costs a few 64-bit divisions, each a library call on 32-bit
// hosts.
inline constexpr bool kOneInstructionDivide = false;

constexpr std::uint64_t divideWide(std::uint64_t high, std::uint64_t low, std::uint64_t divisor,
                                   std::uint64_t& rest) {
    return divideWideByDigits(high, low, divisor, rest);
}

#endif

// The number of leading zero bits of a 128-bit value (128 for zero).
constexpr int leadingZeros(UInt128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? std::countl_zero(high)
                     : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

}  // namespace numeric::soft
