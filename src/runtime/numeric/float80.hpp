#pragma once
// The x87's 80-bit extended format as both arithmetic paths keep it.

#include <cstdint>

namespace numeric {

// The 80-bit extended format as the x87 keeps it in memory: a 64-bit
// significand with an explicit leading bit, then the sign bit and a 15-bit
// exponent biased by 16383. Both arithmetic paths work on this one layout, so a
// value can move between them bit for bit.
struct Float80 {
    std::uint64_t significand = 0;
    std::uint16_t signExponent = 0;

    friend bool operator==(const Float80&, const Float80&) = default;
};

// What went wrong in one operation, in the terms the numeric errors are raised
// in. Inexact results, underflow and subnormal operands are not faults.
enum class Fault : std::uint8_t {
    none,
    invalid,       // 0/0, sqrt of a negative number, an out-of-range integer conversion
    divideByZero,  // a non-zero value divided by zero
    overflow,      // a result beyond the range of the destination format
};

}  // namespace numeric
