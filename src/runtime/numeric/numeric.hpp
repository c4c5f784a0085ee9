#pragma once

#include <cstdint>
#include <cstring>
#include <source_location>

#include "runtime/numeric/float80.hpp"

#if !(defined(__x86_64__) || defined(__i386__))
#error "this build needs the x87 extended format as long double"
#endif

namespace numeric {

using Integer = std::int16_t;  // 16-bit two's complement
using Real = float;            // binary32, what every real variable stores

static_assert(sizeof(long double) >= 10 && __LDBL_MANT_DIG__ == 64,
              "long double must be the 80-bit extended format");

// A value in the working format of every real expression: the 80-bit
// extended format, held as the host's own extended type so the hardware path
// costs no conversions. Expressions are written with the operators below, one
// rounding per operation, in the order written.
struct Ext {
    long double native;
};

// The value's bits in the x87 layout, and back.
inline Float80 bitsOf(Ext x) {
    Float80 bits;
    std::memcpy(static_cast<void*>(&bits), &x.native, 10);
    return bits;
}
inline Ext fromBits(Float80 bits) {
    Ext x{0};
    std::memcpy(&x.native, &bits, 10);
    return x;
}

namespace detail {

inline long double toNative(Ext x) { return x.native; }
inline Ext fromNative(long double v) { return Ext{v}; }

// Raises the run-time error for an arithmetic fault of an operation.
[[noreturn]] void raiseFault(Fault fault);
[[noreturn]] void raiseFault(Fault fault, const std::source_location& site);

inline Ext checked(long double v) {
    // Operands are always finite, so an infinite result is an overflow.
    if (__builtin_isinf(v)) raiseFault(Fault::overflow);
    return fromNative(v);
}

}  // namespace detail

inline Ext toReal(Integer n) { return detail::fromNative(static_cast<long double>(n)); }
// A Real entering an expression, with its exact value.
inline Ext load(Real r) { return detail::fromNative(static_cast<long double>(r)); }
Ext fromInt64(std::int64_t n);
Ext fromDouble(double d);

inline Ext operator+(Ext a, Ext b) { return detail::checked(detail::toNative(a) + detail::toNative(b)); }
inline Ext operator-(Ext a, Ext b) { return detail::checked(detail::toNative(a) - detail::toNative(b)); }
inline Ext operator*(Ext a, Ext b) { return detail::checked(detail::toNative(a) * detail::toNative(b)); }
inline Ext operator/(Ext a, Ext b) {
    const long double divisor = detail::toNative(b);
    if (divisor == 0) detail::raiseFault(detail::toNative(a) == 0 ? Fault::invalid : Fault::divideByZero);
    return detail::checked(detail::toNative(a) / divisor);
}
inline Ext operator-(Ext a) { return detail::fromNative(-detail::toNative(a)); }

inline bool operator<(Ext a, Ext b) { return detail::toNative(a) < detail::toNative(b); }
inline bool operator>(Ext a, Ext b) { return detail::toNative(a) > detail::toNative(b); }
inline bool operator<=(Ext a, Ext b) { return detail::toNative(a) <= detail::toNative(b); }
inline bool operator>=(Ext a, Ext b) { return detail::toNative(a) >= detail::toNative(b); }
inline bool operator==(Ext a, Ext b) { return detail::toNative(a) == detail::toNative(b); }

// Storing into a Real: rounded to single precision; error 6 when too large.
inline Real storeReal(Ext x, const std::source_location& site = std::source_location::current()) {
    const float stored = static_cast<float>(detail::toNative(x));
    if (__builtin_isinf(stored)) detail::raiseFault(Fault::overflow, site);
    return stored;
}

// To the nearest Integer, ties to even; error 6 outside -32768..32767.
inline Integer roundToInt(Ext x, const std::source_location& site = std::source_location::current()) {
    const long double r = __builtin_rintl(detail::toNative(x));
    if (!(r >= -32768.0L && r <= 32767.0L)) detail::raiseFault(Fault::invalid, site);
    return static_cast<Integer>(r);
}

// The greatest integral value not above x.
inline Ext floorReal(Ext x) { return detail::fromNative(__builtin_floorl(detail::toNative(x))); }

// Error 5 for a negative argument; the root of -0 is -0.
Ext sqrtReal(Ext x, const std::source_location& site = std::source_location::current());

Ext powRealGeneral(Ext x, Ext y, const std::source_location& site);

// x to the power y. Error 5 for a negative base with a fractional exponent and
// for a zero base with a negative exponent.
inline Ext powReal(Ext x, Ext y, const std::source_location& site = std::source_location::current()) {
    // The program only ever squares.
    if (detail::toNative(y) == 2) return x * x;
    return powRealGeneral(x, y, site);
}

// The value rounded to double, for the console's number conversion; error 6
// when it is beyond the largest double.
double toDouble(Ext x, const std::source_location& site = std::source_location::current());

// Whether x is a whole number.
bool isIntegral(Ext x);

}  // namespace numeric
