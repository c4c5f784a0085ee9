#pragma once

#include <cinttypes>
#include <cstdio>
#include <string>

#include "runtime/numeric/float80.hpp"

namespace testing_support {

// An extended value's bits as a failure shows them: exponent:significand.
inline std::string show(numeric::Float80 x) {
    char text[40];
    std::snprintf(text, sizeof text, "%04x:%016" PRIx64, x.signExponent, x.significand);
    return text;
}

}  // namespace testing_support
