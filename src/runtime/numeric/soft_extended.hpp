#pragma once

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

// Exact conversions in.
Float80 fromInt64(std::int64_t n) noexcept;
Float80 fromFloat(float f) noexcept;
Float80 fromDouble(double d) noexcept;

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
// x must already be integral (a fraction is cut off toward zero). Invalid
// outside the int64 range.
std::int64_t toInt64(Float80 x, Fault& fault) noexcept;

// -1, 0 or +1 as a < b, a == b, a > b; -0 equals +0.
int compare(Float80 a, Float80 b) noexcept;
// Either zero.
bool isZero(Float80 x) noexcept;
// Below zero: -0 is not negative.
bool isNegative(Float80 x) noexcept;
bool isIntegral(Float80 x) noexcept;
// Flips the sign, of zeros too.
Float80 negate(Float80 x) noexcept;

}  // namespace numeric::soft
