// The front end's software arithmetic: each operation on the bits, with its
// fault for the front end to raise.
#include "runtime/numeric/numeric.hpp"
#include "runtime/numeric/soft_extended.hpp"

namespace numeric::detail {

namespace {

using BinaryOperation = Float80 (*)(Float80, Float80, Fault&) noexcept;

// Unpacks both operands to their bits, runs the operation on them and packs the result again.
// Since noexcept is part of the pointer's type, an operation that might throw does not compile
// here.
Faulted<SoftwareExt> apply(BinaryOperation operation, SoftwareExt a, SoftwareExt b) {
    Fault fault = Fault::none;
    const Float80 result = operation(bitsOf(a), bitsOf(b), fault);
    // Built only after the call above has had its chance to set the fault; the value goes back
    // even when there is one, so the caller has to look at both.
    return {fromBits<SoftwareExt>(result), fault};
}

}  // namespace

Faulted<SoftwareExt> softwareAdd(SoftwareExt a, SoftwareExt b) noexcept {
    return apply(soft::add, a, b);
}
Faulted<SoftwareExt> softwareSub(SoftwareExt a, SoftwareExt b) noexcept {
    return apply(soft::sub, a, b);
}
Faulted<SoftwareExt> softwareMul(SoftwareExt a, SoftwareExt b) noexcept {
    return apply(soft::mul, a, b);
}
Faulted<SoftwareExt> softwareDiv(SoftwareExt a, SoftwareExt b) noexcept {
    return apply(soft::div, a, b);
}

SoftwareExt softwareNegate(SoftwareExt a) noexcept {
    return fromBits<SoftwareExt>(soft::negate(bitsOf(a)));
}

int softwareCompare(SoftwareExt a, SoftwareExt b) noexcept {
    return soft::compare(bitsOf(a), bitsOf(b));
}

Faulted<Real> softwareStoreReal(SoftwareExt x) noexcept {
    Fault fault = Fault::none;
    const float stored = soft::toFloat(bitsOf(x), fault);
    return {stored, fault};
}

Faulted<Integer> softwareRoundToInt(SoftwareExt x) noexcept {
    Fault fault = Fault::none;
    const std::int64_t whole = soft::roundToInt64(bitsOf(x), fault);
    // The conversion works in 64 bits, so a whole of 32768 can arrive without a fault and is
    // turned into invalid here, while 32767 passes. Whatever fault the conversion itself gave also
    // becomes invalid, with 0 as the value.
    if (fault != Fault::none || whole < -32768 || whole > 32767) return {0, Fault::invalid};
    return {static_cast<Integer>(whole), Fault::none};
}

SoftwareExt softwareFloor(SoftwareExt x) noexcept {
    return fromBits<SoftwareExt>(soft::floorIntegral(bitsOf(x)));
}

// The fault stays local: the caller receives the value alone.
SoftwareExt softwareSqrt(SoftwareExt x) noexcept {
    Fault fault = Fault::none;
    return fromBits<SoftwareExt>(soft::sqrt(bitsOf(x), fault));
}

bool softwareIsNegative(SoftwareExt x) noexcept {
    return soft::isNegative(bitsOf(x));
}

bool softwareIsIntegral(SoftwareExt x) noexcept {
    return soft::isIntegral(bitsOf(x));
}

// Raises its fault itself, at the caller's site, instead of returning it, and so is not noexcept
// like the other operations.
double softwareToDouble(SoftwareExt x, const std::source_location& site) {
    Fault fault = Fault::none;
    const double d = soft::toDouble(bitsOf(x), fault);
    if (fault != Fault::none) raiseFault(fault, site);
    return d;
}

}  // namespace numeric::detail
