#include "runtime/numeric/numeric.hpp"

#include <cmath>

#include "runtime/lifecycle/errors.hpp"

namespace numeric {
namespace detail {

namespace {
runtime::ErrorNumber errorFor(Fault fault) {
    // An invalid operation shows as an overflow, as the coprocessor's
    // exception handler reported it.
    return fault == Fault::divideByZero ? runtime::kDivisionByZero : runtime::kOverflow;
}
}  // namespace

void raiseFault(Fault fault) {
    runtime::raiseRuntimeErrorAt(errorFor(fault), runtime::arithmeticFaultAddress());
}

void raiseFault(Fault fault, const std::source_location& site) {
    runtime::raiseRuntimeError(errorFor(fault), site);
}

}  // namespace detail

Ext fromInt64(std::int64_t n) { return detail::fromNative(static_cast<long double>(n)); }
Ext fromDouble(double d) { return detail::fromNative(static_cast<long double>(d)); }

bool isIntegral(Ext x) {
    const long double v = detail::toNative(x);
    return __builtin_floorl(v) == v;
}

Ext sqrtReal(Ext x, const std::source_location& site) {
    const long double v = detail::toNative(x);
    if (v < 0) runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
    return detail::fromNative(__builtin_sqrtl(v));
}

double toDouble(Ext x, const std::source_location& site) {
    const double d = static_cast<double>(detail::toNative(x));
    if (std::isinf(d)) detail::raiseFault(Fault::overflow, site);
    return d;
}

namespace {

// x to a whole power by repeated squaring, one rounding per product, so the
// result does not depend on any library's pow.
Ext integralPower(Ext x, long double exponent) {
    Ext result = toReal(1);
    Ext base = x;
    long double e = exponent;
    while (e > 0) {
        const long double half = __builtin_floorl(e / 2);
        if (e - 2 * half != 0) result = result * base;
        e = half;
        if (e > 0) base = base * base;
    }
    return result;
}

}  // namespace

Ext powRealGeneral(Ext x, Ext y, const std::source_location& site) {
    const long double xv = detail::toNative(x);
    const long double yv = detail::toNative(y);
    if (yv == 2) return x * x;
    if (yv == 0) return toReal(1);
    if (xv == 0) {
        if (yv < 0) runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
        return toReal(0);
    }
    const bool whole = isIntegral(y);
    if (xv < 0 && !whole) runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
    if (!whole) return detail::checked(__builtin_powl(xv, yv));

    const Ext magnitude = xv < 0 ? -x : x;
    const long double e = yv < 0 ? -yv : yv;
    Ext result;
    if (yv > 0) {
        result = integralPower(magnitude, e);
    } else {
        // A negative power too small for the format underflows to 0 quietly.
        try {
            runtime::LocalErrorTrap trap;
            result = toReal(1) / integralPower(magnitude, e);
        } catch (const runtime::TrappedError&) {
            result = toReal(0);
        }
    }
    const bool odd = __builtin_fmodl(e, 2) != 0;
    return (xv < 0 && odd) ? -result : result;
}

}  // namespace numeric
