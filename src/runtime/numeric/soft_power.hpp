#pragma once
// Powers in the software arithmetic, in integers only.

// Powers in the software arithmetic, computed in integers only, so that they
// give the same bits on every host and with either arithmetic selected.

#include "runtime/numeric/float80.hpp"

namespace numeric::soft {

// x to the power y for x > 0 and any finite y: e^(y ln x), worked out with
// 128-bit significands and rounded once to the extended format. The value
// before that rounding is within about 2^-105 of its size, so the result is
// the correctly rounded power except within that distance of a halfway point:
// exact powers come out exact, others within half an ulp plus a hair. Results
// beyond the format's range fault with overflow; those below it underflow
// gradually to a subnormal or zero, without a fault.
Float80 powPositive(Float80 x, Float80 y, Fault& fault) noexcept;

// Whether x, which must be integral, is odd.
bool isOddIntegral(Float80 x) noexcept;

// 10 to the power n, n >= 0, correctly rounded; overflow for n > 4932.
Float80 powerOfTen(int n, Fault& fault) noexcept;

}  // namespace numeric::soft
