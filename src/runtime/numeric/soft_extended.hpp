#pragma once
// The extended arithmetic done in integers, bit for bit as the x87 does it.

// The 80-bit extended arithmetic done in integers, for hosts without an x87
// and for runs that must not use it. Every result is the one the x87 gives
// with all exceptions masked, round to nearest even and 64-bit precision, so
// the two paths agree bit for bit.
//
// Operands are finite: zeros, normal numbers and subnormals (biased exponent 0,
// explicit bit 0). Infinities, NaNs, unnormals and pseudo-denormals never reach
// these functions. Where an operation can fault, `fault` is set on every call:
// to Fault::none on success, otherwise to the fault, and then the returned value
// means nothing.

#include <bit>
#include <cstdint>

#include "runtime/numeric/float80.hpp"
#include "runtime/numeric/uint128.hpp"

namespace numeric::soft {

// The exact result rounded once to 64 significant bits. Results below the
// normal range come out as subnormals, rounded at their own precision.
// Overflow when the rounded result is beyond the largest finite value.
Float80 add(Float80 a, Float80 b, Fault& fault) noexcept;
Float80 sub(Float80 a, Float80 b, Fault& fault) noexcept;
Float80 mul(Float80 a, Float80 b, Fault& fault) noexcept;
// divideByZero for x/0 with x != 0, invalid for 0/0.
Float80 div(Float80 a, Float80 b, Fault& fault) noexcept;
// Correctly rounded; the root of -0 is -0; invalid below zero.
Float80 sqrt(Float80 x, Fault& fault) noexcept;

// magnitude * 2^exponent, with the sign given, rounded once to the format:
// nearest even, gradual underflow, overflow as for the operations above. The
// lowest bit of magnitude may stand for non-zero bits lost below it.
Float80 fromScaled(bool negative, UInt128 magnitude, int exponent, Fault& fault) noexcept;

// Exact conversions in, defined below: constexpr and inline, so that an
// expression's constants are converted when it is compiled.
constexpr Float80 fromInt64(std::int64_t n) noexcept;
constexpr Float80 fromFloat(float f) noexcept;
constexpr Float80 fromDouble(double d) noexcept;

// Rounded to nearest even, subnormals included. Overflow only when the rounded
// value would be infinite: a value that rounds down to the largest finite one
// is stored as that.
float toFloat(Float80 x, Fault& fault) noexcept;
double toDouble(Float80 x, Fault& fault) noexcept;

// The nearest integral value, ties to even; the sign of a zero result is the
// sign of x (-0.4 gives -0).
Float80 roundToIntegral(Float80 x) noexcept;
// The greatest integral value not above x (-0.25 gives -1, -0 gives -0).
Float80 floorIntegral(Float80 x) noexcept;
// The nearest integer, ties to even, as the x87's integer store gives it.
// Invalid when that integer is outside the int64 range.
std::int64_t roundToInt64(Float80 x, Fault& fault) noexcept;

// -1, 0 or +1 as a < b, a == b, a > b; -0 equals +0.
int compare(Float80 a, Float80 b) noexcept;
// Either zero.
bool isZero(Float80 x) noexcept;
// Below zero: -0 is not negative.
bool isNegative(Float80 x) noexcept;
bool isIntegral(Float80 x) noexcept;
// Flips the sign, of zeros too.
constexpr Float80 negate(Float80 x) noexcept {
    x.signExponent ^= 0x8000;
    return x;
}

// The format's fields, for the conversions here and the operations.
namespace layout {

inline constexpr int kBias = 16383;
inline constexpr int kMaxBiased = 0x7FFF;  // reserved for infinities and NaNs
inline constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;

constexpr Float80 pack(bool negative, int biased, std::uint64_t significand) {
    return Float80{significand, static_cast<std::uint16_t>((negative ? 0x8000 : 0) |
                                                           static_cast<unsigned>(biased))};
}

constexpr Float80 fromMagnitude(bool negative, std::uint64_t magnitude) {
    if (magnitude == 0) return pack(negative, 0, 0);
    const int lead = std::countl_zero(magnitude);
    return pack(negative, kBias + 63 - lead, magnitude << lead);
}

// A value of a narrower binary format, which the extended format holds exactly.
template <typename Bits, int kSignificandBits, int kExponentBits>
constexpr Float80 fromBinary(Bits bits) {
    constexpr int kTotalBits = static_cast<int>(sizeof(Bits)) * 8;
    constexpr int kFractionBits = kSignificandBits - 1;
    constexpr int kFieldMax = (1 << kExponentBits) - 1;
    constexpr int kBinaryBias = (1 << (kExponentBits - 1)) - 1;

    const bool negative = (bits >> (kTotalBits - 1)) != 0;
    const int field = static_cast<int>((bits >> kFractionBits) & static_cast<Bits>(kFieldMax));
    const std::uint64_t fraction = bits & ((Bits{1} << kFractionBits) - 1);
    if (field == kFieldMax) {  // kept as the matching extended infinity or NaN
        return pack(negative, kMaxBiased, kTopBit | (fraction << (64 - kSignificandBits)));
    }
    if (field == 0) {
        if (fraction == 0) return pack(negative, 0, 0);
        // Every subnormal of the narrow format is a normal extended number.
        const int lead = std::countl_zero(fraction);
        return pack(negative, kBias + (1 - kBinaryBias) - (lead - (63 - kFractionBits)),
                    fraction << lead);
    }
    return pack(negative, field - kBinaryBias + kBias,
                kTopBit | (fraction << (64 - kSignificandBits)));
}

}  // namespace layout

constexpr Float80 fromInt64(std::int64_t n) noexcept {
    // Unsigned negation so that the most negative value needs no special case.
    const auto bits = static_cast<std::uint64_t>(n);
    return layout::fromMagnitude(n < 0, n < 0 ? ~bits + 1 : bits);
}

constexpr Float80 fromFloat(float f) noexcept {
    return layout::fromBinary<std::uint32_t, 24, 8>(std::bit_cast<std::uint32_t>(f));
}

constexpr Float80 fromDouble(double d) noexcept {
    return layout::fromBinary<std::uint64_t, 53, 11>(std::bit_cast<std::uint64_t>(d));
}

}  // namespace numeric::soft
