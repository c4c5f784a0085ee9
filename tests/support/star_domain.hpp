#pragma once

#include <cstdint>

namespace testing_support {

// The directions the program can draw: from -3900 up to 0, and from 320 on
// (those in between are drawn again); for y from -2300 up to 0 and from 200.
struct Directions {
    int low, lowEnd, highStart, high;
    int size() const { return (lowEnd - low + 1) + (high - highStart + 1); }
    int at(std::int64_t k) const {
        return static_cast<int>(k <= lowEnd - low ? low + k : highStart + (k - (lowEnd - low + 1)));
    }
};
inline constexpr Directions kX{-3900, 0, 320, 3900};
inline constexpr Directions kY{-2300, 0, 200, 2300};

// Integral depths from the shallowest (a respawned star) to the deepest
// first-frame star advanced once.
inline constexpr int kShallowest = 40;
inline constexpr int kDeepest = 587;
inline constexpr int kDepths = kDeepest - kShallowest + 1;

}  // namespace testing_support
