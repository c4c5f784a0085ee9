#include "runtime/numeric/numeric.hpp"

#include "runtime/lifecycle/errors.hpp"
#include "runtime/numeric/soft_extended.hpp"
#include "runtime/numeric/soft_power.hpp"

namespace numeric {
namespace detail {

#if STARFIELD_HARDWARE_EXTENDED
bool softwareSelected = false;
#endif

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

void raiseIllegalFunctionCall(const std::source_location& site) {
    runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
}

}  // namespace detail

void selectSoftwareArithmetic([[maybe_unused]] bool software) {
#if STARFIELD_HARDWARE_EXTENDED
    detail::softwareSelected = software;
#endif
}

bool softwareArithmeticSelected() {
#if STARFIELD_HARDWARE_EXTENDED
    return detail::softwareSelected;
#else
    return true;
#endif
}

#if STARFIELD_HARDWARE_EXTENDED
namespace {

double hardwareToDouble(Ext x, const std::source_location& site) {
    const double d = static_cast<double>(x.native);
    if (__builtin_isinf(d)) detail::raiseFault(Fault::overflow, site);
    return d;
}

}  // namespace
#endif

namespace {

double softwareToDouble(Ext x, const std::source_location& site) {
    Fault fault = Fault::none;
    const double d = soft::toDouble(bitsOf(x), fault);
    if (fault != Fault::none) detail::raiseFault(fault, site);
    return d;
}

}  // namespace

double toDouble(Ext x, const std::source_location& site) {
    STARFIELD_EXTENDED(softwareToDouble(x, site), hardwareToDouble(x, site));
}

bool isIntegral(Ext x) {
    STARFIELD_EXTENDED(soft::isIntegral(bitsOf(x)), __builtin_floorl(x.native) == x.native);
}

Ext powRealGeneral(Ext x, Ext y, const std::source_location& site) {
    if (y == toReal(2)) return x * x;
    // Everything else is computed in integers whichever arithmetic is
    // selected, so both give the same bits (the program never gets here).
    const Float80 base = bitsOf(x);
    const Float80 exponent = bitsOf(y);
    if (soft::isZero(exponent)) return fromBits(soft::fromInt64(1));
    if (soft::isZero(base)) {
        if (soft::isNegative(exponent))
            runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
        return fromBits(soft::fromInt64(0));
    }
    const bool negativeBase = soft::isNegative(base);
    if (negativeBase && !soft::isIntegral(exponent))
        runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
    Fault fault = Fault::none;
    const Float80 magnitude =
        soft::powPositive(negativeBase ? soft::negate(base) : base, exponent, fault);
    if (fault != Fault::none) detail::raiseFault(fault, site);
    return fromBits(negativeBase && soft::isOddIntegral(exponent) ? soft::negate(magnitude)
                                                                  : magnitude);
}

Ext powerOfTen(int n, const std::source_location& site) {
    Fault fault = Fault::none;
    const Float80 power = soft::powerOfTen(n, fault);
    if (fault != Fault::none) detail::raiseFault(fault, site);
    return fromBits(power);
}

}  // namespace numeric
