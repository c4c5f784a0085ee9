#pragma once

#include "runtime/lifecycle/lifecycle.hpp"
#include "runtime/numeric/numeric.hpp"

namespace app {

using numeric::Integer;
using numeric::Real;

inline constexpr Integer kMaxStars = 1760;

// The star table: three parallel arrays indexed by star.
struct StarTable {
    runtime::Array<Integer> directionX;
    runtime::Array<Integer> directionY;
    runtime::Array<Real> depth;
};

struct Pixel {
    Integer x = 0;
    Integer y = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
};

// The star computations, on the star with the given index.
void allocateStars(StarTable& stars, Integer lastIndex);
void spawn(StarTable& stars, Integer index);
void setInitialDepth(StarTable& stars, Integer index);
void respawn(StarTable& stars, Integer index);
Pixel project(Integer directionX, Integer directionY, Real depth);
Integer starColour(Integer directionX, Integer directionY, Real depth);

// The palette ramp, written through the palette data port.
void writePaletteRamp(Integer starCount);

// One frame over every star: erase, advance, respawn, draw.
void drawFrame(StarTable& stars, Integer lastIndex);

// The program: prompt, set-up, frame loop, exit sequence. Never returns.
void runStarfield();

}  // namespace app
