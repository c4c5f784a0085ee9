#pragma once

// The unsigned 128-bit integer the software arithmetic works in: the
// compiler's own where it has one (64-bit hosts), else two 64-bit halves with
// the same operations (32-bit hosts such as Arm and i386). The software
// arithmetic's unit tests are also built with STARFIELD_PORTABLE_UINT128
// defined (tests/CMakeLists.txt), which picks the halves on a 64-bit host
// too, so that they are checked against the coprocessor natively.

#include <bit>
#include <cstdint>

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
    friend constexpr UInt128 operator/(UInt128 a, UInt128 b) {
        UInt128 rest;
        return divide(a, b, rest);
    }
    friend constexpr UInt128 operator%(UInt128 a, UInt128 b) {
        UInt128 rest;
        divide(a, b, rest);
        return rest;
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

    // Long division, one quotient bit a step from the divisor's top bit down.
    static constexpr UInt128 divide(UInt128 a, UInt128 b, UInt128& rest) {
        if (b.high_ == 0 && a.high_ == 0) {
            rest = a.low_ % b.low_;
            return a.low_ / b.low_;
        }
        rest = a;
        if (a < b) return {};
        const int shift = bitLength(a) - bitLength(b);
        UInt128 divisor = b << shift;
        UInt128 quotient;
        for (int i = 0; i <= shift; ++i) {
            quotient = quotient << 1;
            if (rest >= divisor) {
                rest = rest - divisor;
                quotient = quotient | 1;
            }
            divisor = divisor >> 1;
        }
        return quotient;
    }

    static constexpr int bitLength(UInt128 v) {
        return v.high_ != 0 ? 128 - std::countl_zero(v.high_) : 64 - std::countl_zero(v.low_);
    }

    std::uint64_t high_ = 0;
    std::uint64_t low_ = 0;
};

#endif

// The number of leading zero bits of a 128-bit value (128 for zero).
constexpr int leadingZeros(UInt128 m) {
    const auto high = static_cast<std::uint64_t>(m >> 64);
    return high != 0 ? std::countl_zero(high)
                     : 64 + std::countl_zero(static_cast<std::uint64_t>(m));
}

}  // namespace numeric::soft
