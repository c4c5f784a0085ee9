/*
 * Turns arithmetic faults into numbered run-time errors and computes general powers and powers of
 * ten on the 80-bit layout. The soft functions report a fault through a reference parameter, and
 * it is raised here before their result can be returned.
 */
#include "runtime/numeric/numeric.hpp"

#include "runtime/errors.hpp"
#include "runtime/numeric/soft_extended.hpp"
#include "runtime/numeric/soft_power.hpp"

namespace numeric::detail {

namespace {
runtime::ErrorNumber errorFor(Fault fault) {
    // An invalid operation shows as an overflow, as the coprocessor's
    // exception handler reported it.
    return fault == Fault::divideByZero ? runtime::kDivisionByZero : runtime::kOverflow;
}
}  // namespace

// Serves the overloaded operators, which can't take a defaulted call site, so their faults share
// one fixed address.
void raiseFault(Fault fault) {
    runtime::raiseRuntimeErrorAt(errorFor(fault), runtime::arithmeticFaultAddress());
}

void raiseFault(Fault fault, const std::source_location& site) {
    runtime::raiseRuntimeError(errorFor(fault), site);
}

void raiseIllegalFunctionCall(const std::source_location& site) {
    runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
}

Float80 powerGeneral(Float80 base, Float80 exponent, const std::source_location& site) {
    // Computed in integers whichever arithmetic is selected, so both give the
    // same bits (the program never gets here).
    if (soft::isZero(exponent)) return soft::fromInt64(1);
    // The zero exponent was handled first, so 0 to the power 0 gives 1 and only a non-zero
    // exponent gets here.
    if (soft::isZero(base)) {
        if (soft::isNegative(exponent))
            runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
        return soft::fromInt64(0);
    }
    // The power is taken of the base without its sign, which an odd exponent puts back: -2 to the
    // power 3 gives 8, then -8, while -2 to the power 4 stays 16.
    const bool negativeBase = soft::isNegative(base);
    if (negativeBase && !soft::isIntegral(exponent))
        runtime::raiseRuntimeError(runtime::kIllegalFunctionCall, site);
    Fault fault = Fault::none;
    const Float80 magnitude =
        soft::powPositive(negativeBase ? soft::negate(base) : base, exponent, fault);
    if (fault != Fault::none) raiseFault(fault, site);
    return negativeBase && soft::isOddIntegral(exponent) ? soft::negate(magnitude) : magnitude;
}

Float80 powerOfTen(int n, const std::source_location& site) {
    Fault fault = Fault::none;
    const Float80 power = soft::powerOfTen(n, fault);
    if (fault != Fault::none) raiseFault(fault, site);
    return power;
}

}  // namespace numeric::detail
