#pragma once
// Integer, Real and the extended arithmetic (coprocessor or software), with the conversions.

#include <cstdint>
#include <cstring>
#include <source_location>
#include <type_traits>

#include "runtime/numeric/float80.hpp"
#include "runtime/numeric/soft_extended.hpp"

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

// A value in the working format of every real expression, the 80-bit extended
// format, in one of two arithmetics that give the same bits. The arithmetic
// is the value's type: code that computes is written once as a template over
// it, and the program picks one instantiation at its start (see
// withArithmetic), so nothing is chosen again per operation and nothing is
// kept outside the run. Expressions are written with the operators below, one
// rounding per operation, in the order written.

// The software arithmetic, on the format's bits in integers: on every host,
// and the one NO87= selects.
struct SoftwareExt {
    Float80 bits;
};

#if STARFIELD_HARDWARE_EXTENDED
static_assert(sizeof(long double) >= 10, "long double must hold the 80-bit extended format");
// The coprocessor, held as the host's own extended type so that it costs no
// conversions.
struct HardwareExt {
    long double native;
};
inline constexpr bool kHardwareExtended = true;
#else
inline constexpr bool kHardwareExtended = false;
#endif

template <typename E>
inline constexpr bool isSoftware = std::is_same_v<E, SoftwareExt>;

// The arithmetic of a run without NO87=.
#if STARFIELD_HARDWARE_EXTENDED
using DefaultExt = HardwareExt;
#else
using DefaultExt = SoftwareExt;
#endif

// Calls f with a value of the type of the arithmetic chosen (its value means
// nothing). Without the coprocessor's format the software one is the only one.
template <typename F>
decltype(auto) withArithmetic([[maybe_unused]] bool software, F&& f) {
#if STARFIELD_HARDWARE_EXTENDED
    if (!software) return f(HardwareExt{});
#endif
    return f(SoftwareExt{});
}

// The value's bits in the x87 layout, and back.
inline Float80 bitsOf(SoftwareExt x) {
    return x.bits;
}
#if STARFIELD_HARDWARE_EXTENDED
inline Float80 bitsOf(HardwareExt x) {
    Float80 bits;
    std::memcpy(static_cast<void*>(&bits), &x.native, 10);
    return bits;
}
#endif
template <typename E>
inline E fromBits(Float80 bits) {
    if constexpr (isSoftware<E>) {
        return E{bits};
    } else {
        E x{0};
        std::memcpy(&x.native, &bits, 10);
        return x;
    }
}

namespace detail {

// Raises the run-time error for an arithmetic fault of an operation.
[[noreturn]] void raiseFault(Fault fault);
[[noreturn]] void raiseFault(Fault fault, const std::source_location& site);
// Error 5, for the square root of a negative number.
[[noreturn]] void raiseIllegalFunctionCall(const std::source_location& site);

#if STARFIELD_HARDWARE_EXTENDED
inline HardwareExt checked(long double v) {
    // Operands are always finite, so an infinite result is an overflow.
    if (__builtin_isinf(v)) raiseFault(Fault::overflow);
    return HardwareExt{v};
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
// compute, leaving the faults to be raised here, and the compiler is told
// so: it may then share the work of equal operations.
[[gnu::const]] Faulted<SoftwareExt> softwareAdd(SoftwareExt a, SoftwareExt b) noexcept;
[[gnu::const]] Faulted<SoftwareExt> softwareSub(SoftwareExt a, SoftwareExt b) noexcept;
[[gnu::const]] Faulted<SoftwareExt> softwareMul(SoftwareExt a, SoftwareExt b) noexcept;
[[gnu::const]] Faulted<SoftwareExt> softwareDiv(SoftwareExt a, SoftwareExt b) noexcept;
[[gnu::const]] SoftwareExt softwareNegate(SoftwareExt a) noexcept;
[[gnu::const]] int softwareCompare(SoftwareExt a, SoftwareExt b) noexcept;
[[gnu::const]] Faulted<Real> softwareStoreReal(SoftwareExt x) noexcept;
[[gnu::const]] Faulted<Integer> softwareRoundToInt(SoftwareExt x) noexcept;
[[gnu::const]] SoftwareExt softwareFloor(SoftwareExt x) noexcept;
// The root of a value known not to be below zero.
[[gnu::const]] SoftwareExt softwareSqrt(SoftwareExt x) noexcept;
[[gnu::const]] bool softwareIsNegative(SoftwareExt x) noexcept;
[[gnu::const]] bool softwareIsIntegral(SoftwareExt x) noexcept;
double softwareToDouble(SoftwareExt x, const std::source_location& site);

// x to the power y for y other than 2, the same bits in either arithmetic.
Float80 powerGeneral(Float80 x, Float80 y, const std::source_location& site);
// 10 to the power n, n >= 0.
Float80 powerOfTen(int n, const std::source_location& site);

}  // namespace detail

// A Real entering an expression, with its exact value. The software
// conversions are inline and constexpr, so that constants cost nothing.
template <typename E>
inline E load(Real r) {
    if constexpr (isSoftware<E>)
        return E{soft::fromFloat(r)};
    else
        return E{static_cast<long double>(r)};
}
template <typename E>
inline E fromInt64(std::int64_t n) {
    if constexpr (isSoftware<E>)
        return E{soft::fromInt64(n)};
    else
        return E{static_cast<long double>(n)};
}
// An Integer entering an expression: exact.
template <typename E>
inline E toReal(Integer n) {
    return fromInt64<E>(n);
}
template <typename E>
inline E fromDouble(double d) {
    if constexpr (isSoftware<E>)
        return E{soft::fromDouble(d)};
    else
        return E{static_cast<long double>(d)};
}

// ---- the software arithmetic's operations

inline SoftwareExt operator+(SoftwareExt a, SoftwareExt b) {
    return detail::orRaise(detail::softwareAdd(a, b));
}
inline SoftwareExt operator-(SoftwareExt a, SoftwareExt b) {
    return detail::orRaise(detail::softwareSub(a, b));
}
inline SoftwareExt operator*(SoftwareExt a, SoftwareExt b) {
    return detail::orRaise(detail::softwareMul(a, b));
}
inline SoftwareExt operator/(SoftwareExt a, SoftwareExt b) {
    return detail::orRaise(detail::softwareDiv(a, b));
}
inline SoftwareExt operator-(SoftwareExt a) {
    return detail::softwareNegate(a);
}
inline bool operator<(SoftwareExt a, SoftwareExt b) {
    return detail::softwareCompare(a, b) < 0;
}
inline bool operator>(SoftwareExt a, SoftwareExt b) {
    return detail::softwareCompare(a, b) > 0;
}
inline bool operator<=(SoftwareExt a, SoftwareExt b) {
    return detail::softwareCompare(a, b) <= 0;
}
inline bool operator>=(SoftwareExt a, SoftwareExt b) {
    return detail::softwareCompare(a, b) >= 0;
}
inline bool operator==(SoftwareExt a, SoftwareExt b) {
    return detail::softwareCompare(a, b) == 0;
}

// Storing into a Real: rounded to single precision; error 6 when too large.
inline Real storeReal(SoftwareExt x,
                      const std::source_location& site = std::source_location::current()) {
    return detail::orRaise(detail::softwareStoreReal(x), site);
}
// To the nearest Integer, ties to even; error 6 outside -32768..32767.
inline Integer roundToInt(SoftwareExt x,
                          const std::source_location& site = std::source_location::current()) {
    return detail::orRaise(detail::softwareRoundToInt(x), site);
}
// The greatest integral value not above x.
inline SoftwareExt floorReal(SoftwareExt x) {
    return detail::softwareFloor(x);
}
// Error 5 for a negative argument; the root of -0 is -0.
inline SoftwareExt sqrtReal(SoftwareExt x,
                            const std::source_location& site = std::source_location::current()) {
    if (detail::softwareIsNegative(x)) detail::raiseIllegalFunctionCall(site);
    return detail::softwareSqrt(x);
}
// The value rounded to double, for the console's number conversion; error 6
// when it is beyond the largest double.
inline double toDouble(SoftwareExt x,
                       const std::source_location& site = std::source_location::current()) {
    return detail::softwareToDouble(x, site);
}
// Whether x is a whole number.
inline bool isIntegral(SoftwareExt x) {
    return detail::softwareIsIntegral(x);
}

// ---- the coprocessor's

#if STARFIELD_HARDWARE_EXTENDED
inline HardwareExt operator+(HardwareExt a, HardwareExt b) {
    return detail::checked(a.native + b.native);
}
inline HardwareExt operator-(HardwareExt a, HardwareExt b) {
    return detail::checked(a.native - b.native);
}
inline HardwareExt operator*(HardwareExt a, HardwareExt b) {
    return detail::checked(a.native * b.native);
}
inline HardwareExt operator/(HardwareExt a, HardwareExt b) {
    if (b.native == 0) detail::raiseFault(a.native == 0 ? Fault::invalid : Fault::divideByZero);
    return detail::checked(a.native / b.native);
}
inline HardwareExt operator-(HardwareExt a) {
    return HardwareExt{-a.native};
}
inline bool operator<(HardwareExt a, HardwareExt b) {
    return a.native < b.native;
}
inline bool operator>(HardwareExt a, HardwareExt b) {
    return a.native > b.native;
}
inline bool operator<=(HardwareExt a, HardwareExt b) {
    return a.native <= b.native;
}
inline bool operator>=(HardwareExt a, HardwareExt b) {
    return a.native >= b.native;
}
inline bool operator==(HardwareExt a, HardwareExt b) {
    return a.native == b.native;
}

inline Real storeReal(HardwareExt x,
                      const std::source_location& site = std::source_location::current()) {
    const float stored = static_cast<float>(x.native);
    if (__builtin_isinf(stored)) detail::raiseFault(Fault::overflow, site);
    return stored;
}
inline Integer roundToInt(HardwareExt x,
                          const std::source_location& site = std::source_location::current()) {
    // The store rounds in the control word's mode, to nearest even; a C++
    // conversion would truncate, switching the mode twice, which stalls the
    // pipeline and made frames nearly three times as slow. Beyond the 64-bit
    // range the store gives the integer indefinite, the most negative value.
    long long whole;
    asm("fistpll %0" : "=m"(whole) : "t"(x.native) : "st");
    if (whole < -32768 || whole > 32767) detail::raiseFault(Fault::invalid, site);
    return static_cast<Integer>(whole);
}
inline HardwareExt floorReal(HardwareExt x) {
    return HardwareExt{__builtin_floorl(x.native)};
}
inline HardwareExt sqrtReal(HardwareExt x,
                            const std::source_location& site = std::source_location::current()) {
    if (x.native < 0) detail::raiseIllegalFunctionCall(site);
    return HardwareExt{__builtin_sqrtl(x.native)};
}
inline double toDouble(HardwareExt x,
                       const std::source_location& site = std::source_location::current()) {
    const double d = static_cast<double>(x.native);
    if (__builtin_isinf(d)) detail::raiseFault(Fault::overflow, site);
    return d;
}
inline bool isIntegral(HardwareExt x) {
    return __builtin_floorl(x.native) == x.native;
}
#endif

// x to the power y. Error 5 for a negative base with a fractional exponent
// and for a zero base with a negative exponent.
template <typename E>
inline E powReal(E x, E y, const std::source_location& site = std::source_location::current()) {
    // The program only ever squares.
    if (y == toReal<E>(2)) return x * x;
    return fromBits<E>(detail::powerGeneral(bitsOf(x), bitsOf(y), site));
}

// 10 to the power n (n >= 0), rounded once to the extended format, the same
// bits on every host; error 6 beyond the format's range (n > 4932).
template <typename E>
inline E powerOfTen(int n, const std::source_location& site = std::source_location::current()) {
    return fromBits<E>(detail::powerOfTen(n, site));
}

}  // namespace numeric
