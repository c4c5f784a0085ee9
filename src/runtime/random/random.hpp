#pragma once

#include <cstdint>

#include "runtime/numeric/numeric.hpp"

namespace runtime {

inline constexpr std::uint32_t kRandomStartState = 0x050000;

// The next value of the fixed 24-bit sequence, in [0, 1).
numeric::Real nextRandom();

std::uint32_t randomState();
void setRandomState(std::uint32_t state);

}  // namespace runtime
