#pragma once
// The number syntax of the star-count prompt: what a typed line holds as an Integer.

#include <optional>
#include <string_view>

#include "runtime/numeric/numeric.hpp"

namespace runtime::console {

// The Integer a typed line holds. Nothing when the line holds something else
// besides a number (a second number, trailing text): such a line is rejected
// without a message of its own. A number that does not fit raises run-time
// error 6 ("Overflow"); a type mark the number does not satisfy raises 13
// ("Type mismatch"). Only the number prompt calls this, and it catches both,
// so neither error is ever reported. A number with a fraction or an exponent
// is worked out in the arithmetic chosen.
std::optional<numeric::Integer> convertNumber(std::string_view line, bool softwareArithmetic);

}  // namespace runtime::console
