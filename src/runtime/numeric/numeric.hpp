#pragma once

#include <cstdint>
#include <cstring>
#include <source_location>

#include "runtime/numeric/float80.hpp"

// Whether the host's long double is the x87's extended format, so that the
// coprocessor can do the arithmetic. Everywhere else the software arithmetic
// is the only one, and long double is never used for a calculation.
#if (defined(__x86_64__) || defined(__i386__)) && __LDBL_MANT_DIG__ == 64
#define STARFIELD_HARDWARE_EXTENDED 1
#else
#define STARFIELD_HARDWARE_EXTENDED 0
#endif

namespace numeric {

using Integer = std::int16_t;  // 16-bit two's complement
using Real = float;            // binary32, what every real variable stores

static_assert(sizeof(Real) == 4 && sizeof(Integer) == 2);

// A value in the working format of every real expression: the 80-bit
// extended format. With the coprocessor it is held as the host's own extended
// type, so the hardware path costs no conversions; elsewhere it is the bits.
// Expressions are written with the operators below, one rounding per
// operation, in the order written.
#if STARFIELD_HARDWARE_EXTENDED
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");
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
#else
struct Ext {
    Float80 bits;
};

inline Float80 bitsOf(Ext x) {
    return x.bits;
}
inline Ext fromBits(Float80 bits) {
    return Ext{bits};
}
#endif

// Chooses the software arithmetic (true) or the coprocessor (false) for
// everything computed from then on. The program start makes this choice once
// per run. On a host without the coprocessor's format the software arithmetic
// is always used and the call changes nothing.
void selectSoftwareArithmetic(bool software);
bool softwareArithmeticSelected();

namespace detail {

#if STARFIELD_HARDWARE_EXTENDED
extern bool softwareSelected;
inline bool software() {
    return softwareSelected;
}
#else
constexpr bool software() {
    return true;
}
#endif

// Raises the run-time error for an arithmetic fault of an operation.
[[noreturn]] void raiseFault(Fault fault);
[[noreturn]] void raiseFault(Fault fault, const std::source_location& site);
// Error 5, for the square root of a negative number.
[[noreturn]] void raiseIllegalFunctionCall(const std::source_location& site);

#if STARFIELD_HARDWARE_EXTENDED
inline Ext checked(long double v) {
    // Operands are always finite, so an infinite result is an overflow.
    if (__builtin_isinf(v)) raiseFault(Fault::overflow);
    return Ext{v};
}
#endif

// A result of the software arithmetic with the fault that came with it.
template <typename T>
struct Faulted {
    T value;
    Fault fault;
};

template <typename T>
inline T orRaise(Faulted<T> result) {
    if (result.fault != Fault::none) [[unlikely]]
        raiseFault(result.fault);
    return result.value;
}
template <typename T>
inline T orRaise(Faulted<T> result, const std::source_location& site) {
    if (result.fault != Fault::none) [[unlikely]]
        raiseFault(result.fault, site);
    return result.value;
}

// The software arithmetic behind every operation, out of line. These only
// compute, leaving the faults to be raised here, and the compiler is told so:
// it can then keep the choice of arithmetic in a register across them instead
// of checking it again at every operation of an expression, which cost the
// hardware path a fifth of its speed.
[[gnu::const]] Ext softwareFromInteger(std::int64_t n) noexcept;
[[gnu::const]] Ext softwareLoad(Real r) noexcept;
[[gnu::const]] Ext softwareFromDouble(double d) noexcept;
[[gnu::const]] Faulted<Ext> softwareAdd(Ext a, Ext b) noexcept;
[[gnu::const]] Faulted<Ext> softwareSub(Ext a, Ext b) noexcept;
[[gnu::const]] Faulted<Ext> softwareMul(Ext a, Ext b) noexcept;
[[gnu::const]] Faulted<Ext> softwareDiv(Ext a, Ext b) noexcept;
[[gnu::const]] Ext softwareNegate(Ext a) noexcept;
[[gnu::const]] int softwareCompare(Ext a, Ext b) noexcept;
[[gnu::const]] Faulted<Real> softwareStoreReal(Ext x) noexcept;
[[gnu::const]] Faulted<Integer> softwareRoundToInt(Ext x) noexcept;
[[gnu::const]] Ext softwareFloor(Ext x) noexcept;
// The root of a value known not to be below zero.
[[gnu::const]] Ext softwareSqrt(Ext x) noexcept;
[[gnu::const]] bool softwareIsNegative(Ext x) noexcept;

}  // namespace detail

// Each operation is written once with both of its forms: the software call,
// and the hardware expression, which is only compiled where the host has the
// coprocessor's format and only taken while the software one is not selected.
#if STARFIELD_HARDWARE_EXTENDED
#define STARFIELD_EXTENDED(softwareCall, hardwareExpression) \
    if (detail::software()) [[unlikely]]                     \
        return (softwareCall);                               \
    return (hardwareExpression)
#else
#define STARFIELD_EXTENDED(softwareCall, hardwareExpression) return (softwareCall)
#endif

inline Ext toReal(Integer n) {
    STARFIELD_EXTENDED(detail::softwareFromInteger(n), Ext{static_cast<long double>(n)});
}
// A Real entering an expression, with its exact value.
inline Ext load(Real r) {
    STARFIELD_EXTENDED(detail::softwareLoad(r), Ext{static_cast<long double>(r)});
}
inline Ext fromInt64(std::int64_t n) {
    STARFIELD_EXTENDED(detail::softwareFromInteger(n), Ext{static_cast<long double>(n)});
}
inline Ext fromDouble(double d) {
    STARFIELD_EXTENDED(detail::softwareFromDouble(d), Ext{static_cast<long double>(d)});
}

inline Ext operator+(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareAdd(a, b)),
                       detail::checked(a.native + b.native));
}
inline Ext operator-(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareSub(a, b)),
                       detail::checked(a.native - b.native));
}
inline Ext operator*(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareMul(a, b)),
                       detail::checked(a.native * b.native));
}
#if STARFIELD_HARDWARE_EXTENDED
namespace detail {
inline Ext hardwareDiv(Ext a, Ext b) {
    if (b.native == 0) raiseFault(a.native == 0 ? Fault::invalid : Fault::divideByZero);
    return checked(a.native / b.native);
}
}  // namespace detail
#endif
inline Ext operator/(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareDiv(a, b)), detail::hardwareDiv(a, b));
}
inline Ext operator-(Ext a) {
    STARFIELD_EXTENDED(detail::softwareNegate(a), Ext{-a.native});
}

inline bool operator<(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::softwareCompare(a, b) < 0, a.native < b.native);
}
inline bool operator>(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::softwareCompare(a, b) > 0, a.native > b.native);
}
inline bool operator<=(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::softwareCompare(a, b) <= 0, a.native <= b.native);
}
inline bool operator>=(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::softwareCompare(a, b) >= 0, a.native >= b.native);
}
inline bool operator==(Ext a, Ext b) {
    STARFIELD_EXTENDED(detail::softwareCompare(a, b) == 0, a.native == b.native);
}

#if STARFIELD_HARDWARE_EXTENDED
namespace detail {
inline Real hardwareStoreReal(Ext x, const std::source_location& site) {
    const float stored = static_cast<float>(x.native);
    if (__builtin_isinf(stored)) raiseFault(Fault::overflow, site);
    return stored;
}
inline Integer hardwareRoundToInt(Ext x, const std::source_location& site) {
    // The store rounds in the control word's mode, to nearest even; a C++
    // conversion would truncate, switching the mode twice, which stalls the
    // pipeline and made frames nearly three times as slow. Beyond the 64-bit range the
    // store gives the integer indefinite, the most negative value.
    long long whole;
    asm("fistpll %0" : "=m"(whole) : "t"(x.native) : "st");
    if (whole < -32768 || whole > 32767) raiseFault(Fault::invalid, site);
    return static_cast<Integer>(whole);
}
}  // namespace detail
#endif

// Storing into a Real: rounded to single precision; error 6 when too large.
inline Real storeReal(Ext x, const std::source_location& site = std::source_location::current()) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareStoreReal(x), site),
                       detail::hardwareStoreReal(x, site));
}

// To the nearest Integer, ties to even; error 6 outside -32768..32767.
inline Integer roundToInt(Ext x,
                          const std::source_location& site = std::source_location::current()) {
    STARFIELD_EXTENDED(detail::orRaise(detail::softwareRoundToInt(x), site),
                       detail::hardwareRoundToInt(x, site));
}

// The greatest integral value not above x.
inline Ext floorReal(Ext x) {
    STARFIELD_EXTENDED(detail::softwareFloor(x), Ext{__builtin_floorl(x.native)});
}

// Error 5 for a negative argument; the root of -0 is -0.
inline Ext sqrtReal(Ext x, const std::source_location& site = std::source_location::current()) {
    const bool negative = [&] {
        STARFIELD_EXTENDED(detail::softwareIsNegative(x), x.native < 0);
    }();
    if (negative) detail::raiseIllegalFunctionCall(site);
    STARFIELD_EXTENDED(detail::softwareSqrt(x), Ext{__builtin_sqrtl(x.native)});
}

Ext powRealGeneral(Ext x, Ext y, const std::source_location& site);

// x to the power y. Error 5 for a negative base with a fractional exponent and
// for a zero base with a negative exponent.
inline Ext powReal(Ext x, Ext y,
                   const std::source_location& site = std::source_location::current()) {
    // The program only ever squares.
    if (y == toReal(2)) return x * x;
    return powRealGeneral(x, y, site);
}

// The value rounded to double, for the console's number conversion; error 6
// when it is beyond the largest double.
double toDouble(Ext x, const std::source_location& site = std::source_location::current());

// 10 to the power n (n >= 0), rounded once to the extended format, the same
// bits on every host; error 6 beyond the format's range (n > 4932).
Ext powerOfTen(int n, const std::source_location& site = std::source_location::current());

// Whether x is a whole number.
bool isIntegral(Ext x);

}  // namespace numeric
