// The front end's software arithmetic: each operation on the bits, with its
// fault for the front end to raise.
#include "runtime/numeric/numeric.hpp"
#include "runtime/numeric/soft_extended.hpp"

namespace numeric::detail {

namespace {

using BinaryOperation = Float80 (*)(Float80, Float80, Fault&) noexcept;

Faulted<Ext> apply(BinaryOperation operation, Ext a, Ext b) {
    Fault fault = Fault::none;
    const Float80 result = operation(bitsOf(a), bitsOf(b), fault);
    return {fromBits(result), fault};
}

}  // namespace

Ext softwareFromInteger(std::int64_t n) noexcept {
    return fromBits(soft::fromInt64(n));
}
Ext softwareLoad(Real r) noexcept {
    return fromBits(soft::fromFloat(r));
}
Ext softwareFromDouble(double d) noexcept {
    return fromBits(soft::fromDouble(d));
}

Faulted<Ext> softwareAdd(Ext a, Ext b) noexcept {
    return apply(soft::add, a, b);
}
Faulted<Ext> softwareSub(Ext a, Ext b) noexcept {
    return apply(soft::sub, a, b);
}
Faulted<Ext> softwareMul(Ext a, Ext b) noexcept {
    return apply(soft::mul, a, b);
}
Faulted<Ext> softwareDiv(Ext a, Ext b) noexcept {
    return apply(soft::div, a, b);
}

Ext softwareNegate(Ext a) noexcept {
    return fromBits(soft::negate(bitsOf(a)));
}

int softwareCompare(Ext a, Ext b) noexcept {
    return soft::compare(bitsOf(a), bitsOf(b));
}

Faulted<Real> softwareStoreReal(Ext x) noexcept {
    Fault fault = Fault::none;
    const float stored = soft::toFloat(bitsOf(x), fault);
    return {stored, fault};
}

Faulted<Integer> softwareRoundToInt(Ext x) noexcept {
    Fault fault = Fault::none;
    const std::int64_t whole = soft::toInt64(soft::roundToIntegral(bitsOf(x)), fault);
    if (fault != Fault::none || whole < -32768 || whole > 32767) return {0, Fault::invalid};
    return {static_cast<Integer>(whole), Fault::none};
}

Ext softwareFloor(Ext x) noexcept {
    return fromBits(soft::floorIntegral(bitsOf(x)));
}

Ext softwareSqrt(Ext x) noexcept {
    Fault fault = Fault::none;
    return fromBits(soft::sqrt(bitsOf(x), fault));
}

bool softwareIsNegative(Ext x) noexcept {
    return soft::isNegative(bitsOf(x));
}

}  // namespace numeric::detail
