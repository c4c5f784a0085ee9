#pragma once
// The fixed 24-bit random sequence, never reseeded.

#include <cstdint>

#include "runtime/numeric/numeric.hpp"

namespace runtime {

inline constexpr std::uint32_t kRandomStartState = 0x050000;

// The fixed 24-bit sequence. It is never reseeded: every run of the program
// starts it afresh from the same state.
class Random {
  public:
    // The next value, in [0, 1).
    numeric::Real next() {
        state_ =
            static_cast<std::uint32_t>((std::uint64_t{state_} * 0xFD43FD + 0xC39EC3) & 0xFFFFFF);
        // At most 24 significant bits: the conversion and the scaling are exact.
        return static_cast<float>(state_) * 0x1p-24f;
    }

    std::uint32_t state() const { return state_; }
    void setState(std::uint32_t s) { state_ = s & 0xFFFFFF; }

  private:
    std::uint32_t state_ = kRandomStartState;
};

}  // namespace runtime
